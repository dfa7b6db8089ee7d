import type { Commit, Mark, Project } from "../records/records";
import type { RecordsMap } from "../commits/groupChanges";
import { WATCH_EVENT } from "../shell/folderWatch";
import { FailureReply, type FakeShell } from "./fakeShell";
import { commit as commitRecord, project as projectRecord } from "./records";

/**
 * One project with an in-memory history behind the repository commands the
 * project page, the timeline and the mini window call: commits (newest
 * first), marks, the active commit, the folder's changes, the lock and the
 * folder watch. Commits and switches behave as natively: a commit builds on
 * the active commit and leaves the folder clean.
 */
export interface FakeRepository {
  project: Project;
  commits: Commit[];
  marks: Record<string, Mark>;
  active: string;
  changes: RecordsMap;
  locked: boolean;
  /** Ids of the folder watches running, by path. */
  watches: Map<number, string>;
  /** Sends the debounced watch event of every watch of the project's folder, as the shell does. */
  folderChanged(changes: RecordsMap): void;
}

export function answerRepository(
  shell: FakeShell,
  options: { id?: string; commits?: Commit[]; active?: string; changes?: RecordsMap } = {},
): FakeRepository {
  const project = projectRecord(options.id ?? "alpha");
  let nextWatch = 1;
  let clock = Date.parse("2024-05-01T10:00:00Z");
  const repository: FakeRepository = {
    project,
    commits: [...(options.commits ?? [])],
    marks: {},
    active: options.active ?? options.commits?.[0]?.hash ?? "",
    changes: { ...(options.changes ?? {}) },
    locked: false,
    watches: new Map(),
    folderChanged(changes) {
      repository.changes = { ...changes };
      for (const [id, path] of repository.watches) if (path === project.location) shell.deliver(WATCH_EVENT, { id });
    },
  };
  const inFolder = (directory: unknown) => {
    if (directory !== project.location) throw new FailureReply(`not a repository: ${String(directory)}`);
  };
  const find = (hash: unknown) => {
    const found = repository.commits.find((candidate) => candidate.hash === hash);
    if (!found) throw new FailureReply("commit not found");
    return found;
  };
  shell.on("get_project", ({ id }) => {
    if (id !== project.id) throw new FailureReply("No such file or directory (os error 2)");
    return project;
  });
  shell.on("open_repository", ({ directory }) => inFolder(directory));
  shell.on("cleanup_lock_files", () => null);
  shell.on("get_commits", ({ directory }) => (inFolder(directory), repository.commits));
  shell.on("get_active_commit", ({ directory }) => (inFolder(directory), repository.active));
  shell.on("get_commit_mark", ({ commitHash }) => repository.marks[String(commitHash)] ?? null);
  shell.on("get_lock_status", () => repository.locked);
  shell.on("need_commit", ({ directory }) => {
    inFolder(directory);
    return [Object.keys(repository.changes).length > 0, repository.changes];
  });
  shell.on("commit", ({ directory, message }) => {
    inFolder(directory);
    if (Object.keys(repository.changes).length === 0) throw new FailureReply("workdir is clean");
    clock += 60_000;
    const hash = `c${repository.commits.length + 1}`;
    repository.commits.unshift(
      commitRecord(hash, { message: String(message), parents: repository.active ? [repository.active] : [], time: new Date(clock).toISOString() }),
    );
    repository.active = hash;
    repository.changes = {};
    return null;
  });
  shell.on("switch_commit", ({ commitHash }) => {
    find(commitHash);
    repository.active = String(commitHash);
    return null;
  });
  shell.on("edit_commit", ({ commitHash, newMessage }) => {
    find(commitHash).message = String(newMessage);
    return null;
  });
  shell.on("delete_commit", ({ commitHash }) => {
    find(commitHash);
    repository.commits = repository.commits.filter((candidate) => candidate.hash !== commitHash);
    return null;
  });
  shell.on("set_commit_mark", ({ commitHash, mark }) => {
    repository.marks[String(commitHash)] = { name: String(mark), color: "stored" };
    return null;
  });
  shell.on("unset_commit_mark", ({ commitHash }) => {
    delete repository.marks[String(commitHash)];
    return null;
  });
  shell.on("open", () => null);
  shell.on("plugin:watch|watch", ({ path }) => {
    const id = nextWatch++;
    repository.watches.set(id, String(path));
    return id;
  });
  shell.on("plugin:watch|unwatch", ({ id }) => {
    repository.watches.delete(Number(id));
    return null;
  });
  shell.on("plugin:window|set_close_intercepted", () => null);
  shell.on("plugin:window|create", () => null);
  return repository;
}
