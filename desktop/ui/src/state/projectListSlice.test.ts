import { describe, expect, it } from "vitest";
import type { Project } from "../records/records";
import { installFakeShell, settle } from "../test/fakeShell";
import { deferred, project } from "../test/records";
import { updateProjects, updateSortInfo } from "./projectListSlice";
import { createAppStore } from "./store";

const registered = [
  project("p1", { name: "Plan 10", last_modified: 300 }),
  project("p2", { name: "plan 9", last_modified: null }),
  project("p3", { name: "Älpha", last_modified: 500 }),
  project("p4", { name: "Beta", last_modified: null }),
  project("p5", { name: "beta", last_modified: 300 }),
];

function shellWithProjects(projects: Project[] | null) {
  const shell = installFakeShell();
  shell.on("get_projects", () => projects);
  return shell;
}

const ids = (store: ReturnType<typeof createAppStore>) => store.getState().projectList.projects.map((p) => p.id);

describe("projectList sort info at start", () => {
  it.each([
    [{}, { sortKey: "last_modified", sortReverse: false }],
    [
      { projectListSortKey: "name", projectListSortReverse: "true" },
      { sortKey: "name", sortReverse: true },
    ],
    [
      { projectListSortKey: "size", projectListSortReverse: "yes" },
      { sortKey: "last_modified", sortReverse: false },
    ],
  ])("from local storage %j", (stored, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(createAppStore().getState().projectList.sortInfo).toEqual(expected);
  });
});

describe("projectList/updateProjects", () => {
  it.each([
    // Newest first, never-changed projects last, ties in the order of the answer.
    ["last_modified", false, ["p3", "p1", "p5", "p2", "p4"]],
    ["last_modified", true, ["p2", "p4", "p1", "p5", "p3"]],
    // Digit runs by number; case and accents ignored; ties keep their order.
    ["name", false, ["p3", "p4", "p5", "p2", "p1"]],
    ["name", true, ["p1", "p2", "p4", "p5", "p3"]],
  ] as const)("sorts by %s, reversed %s", async (sortKey, sortReverse, expected) => {
    shellWithProjects(registered);
    const store = createAppStore();
    await store.dispatch(updateProjects({ sortKey, sortReverse }));
    expect(ids(store)).toEqual(expected);
  });

  it("keeps unchanged projects as the objects they were, so their rows are not drawn again", async () => {
    const shell = installFakeShell();
    let answer = registered;
    shell.on("get_projects", () => answer);
    const store = createAppStore();
    await store.dispatch(updateProjects({ sortKey: "name", sortReverse: false }));
    const before = new Map(store.getState().projectList.projects.map((p) => [p.id, p]));
    answer = registered.map((p) => (p.id === "p4" ? { ...p, name: "Beta 2" } : p));
    await store.dispatch(updateProjects({ sortKey: "last_modified", sortReverse: false }));
    const after = store.getState().projectList.projects;
    expect(
      after
        .filter((p) => p === before.get(p.id))
        .map((p) => p.id)
        .sort(),
    ).toEqual(["p1", "p2", "p3", "p5"]);
    expect(after.find((p) => p.id === "p4")?.name).toBe("Beta 2");
  });

  it("takes a null answer as no projects", async () => {
    shellWithProjects(null);
    const store = createAppStore();
    await store.dispatch(updateProjects({ sortKey: "name", sortReverse: false }));
    expect(ids(store)).toEqual([]);
  });

  it("keeps the answer of the latest load when an earlier one answers late", async () => {
    const shell = shellWithProjects(registered);
    const slow = deferred<Project[]>();
    let calls = 0;
    shell.on("get_projects", () => (++calls === 1 ? slow.promise : registered));
    const store = createAppStore();

    const first = store.dispatch(updateProjects({ sortKey: "name", sortReverse: false }));
    await store.dispatch(updateProjects({ sortKey: "last_modified", sortReverse: false }));
    slow.resolve(registered);
    await first;

    expect(ids(store)).toEqual(["p3", "p1", "p5", "p2", "p4"]);
  });
});

describe("projectList/updateSortInfo", () => {
  it("stores the sort, writes it to local storage and reloads in that order", async () => {
    shellWithProjects(registered);
    const store = createAppStore();
    await store.dispatch(updateSortInfo({ sortKey: "name", sortReverse: true }));
    await settle();
    expect(store.getState().projectList.sortInfo).toEqual({ sortKey: "name", sortReverse: true });
    expect(localStorage.getItem("projectListSortKey")).toBe("name");
    expect(localStorage.getItem("projectListSortReverse")).toBe("true");
    expect(ids(store)).toEqual(["p1", "p2", "p4", "p5", "p3"]);
  });
});
