import type { Commit, DiffMeta, Project } from "../records/records";

export function project(id: string, overrides: Partial<Project> = {}): Project {
  return {
    id,
    last_modified: null,
    location: `/work/${id}`,
    name: id,
    location_existing: true,
    description: "",
    ...overrides,
  };
}

export function commit(hash: string, overrides: Partial<Commit> = {}): Commit {
  return {
    author: "Tembrivol",
    hash,
    message: `${hash}\n`,
    parents: [],
    time: "2024-05-01T10:00:00.123Z",
    tree: `tree-${hash}`,
    ...overrides,
  };
}

/** A promise the test settles when it chooses, to put answers in a chosen order. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

export function diffMeta(size: number, overrides: Partial<DiffMeta> = {}): DiffMeta {
  return { is_dir: false, mtime: "2024-05-01T10:00:00Z", object_path: `/objects/${size}`, size, ...overrides };
}

/** A branched history the project page's views draw: root ─ a ─ b (the active one), and c from a. */
export const branchedHistory: Commit[] = [
  commit("c", { parents: ["a"], time: "2024-05-01T13:00:00Z", message: "roof, second try\n" }),
  commit("b", { parents: ["a"], time: "2024-05-01T12:00:00Z", message: "roof\n" }),
  commit("a", { parents: ["root"], time: "2024-05-01T11:00:00Z", message: "walls\n" }),
  commit("root", { time: "2024-05-01T10:00:00Z", message: "plan\n" }),
];
