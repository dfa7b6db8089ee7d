import { describe, expect, it } from "vitest";
import type { Commit, Mark, MarkedCommit, Project } from "../records/records";
import { FailureReply, installFakeShell, settle } from "../test/fakeShell";
import { commit, deferred, project } from "../test/records";
import { resetData, setActiveCommit, setCurrentProject, setCurrentProjectCommits } from "./projectSlice";
import { createAppStore } from "./store";

const red: Mark = { name: "red", color: "#ff0000" };

/** A native side holding projects, their commits, marks and active commits. */
function shellWithProjects(projects: Project[], history: Record<string, { commits: Commit[] | null; marks?: Record<string, Mark>; active: string }>) {
  const shell = installFakeShell();
  const byLocation = (directory: unknown) => history[String(directory)];
  shell.on("get_project", ({ id }) => {
    const found = projects.find((candidate) => candidate.id === id);
    if (!found) throw new FailureReply("project not found");
    return found;
  });
  shell.on("get_commits", ({ directory }) => byLocation(directory).commits);
  shell.on("get_commit_mark", ({ directory, commitHash }) => byLocation(directory).marks?.[String(commitHash)] ?? null);
  shell.on("get_active_commit", ({ directory }) => byLocation(directory).active);
  return shell;
}

describe("project/setCurrentProject", () => {
  const alpha = project("alpha");
  const beta = project("beta");
  const history = {
    [alpha.location]: { commits: [commit("a2", { parents: ["a1"] }), commit("a1")], marks: { a1: red }, active: "a2" },
    [beta.location]: { commits: null, active: "" },
  };

  it("opens a project with its commits, each with its mark, and its active commit", async () => {
    const shell = shellWithProjects([alpha, beta], history);
    const store = createAppStore();
    await store.dispatch(setCurrentProject("alpha"));
    await settle();

    const state = store.getState().project;
    expect(state.currentProject).toEqual(alpha);
    expect(state.activeCommit).toBe("a2");
    expect(state.commits.map((c) => [c.hash, c.mark])).toEqual([
      ["a2", null],
      ["a1", red],
    ]);
    expect(shell.callsOf("get_commit_mark")).toEqual([
      { directory: alpha.location, commitHash: "a2" },
      { directory: alpha.location, commitHash: "a1" },
    ]);
  });

  it("takes a null list of commits as no commits", async () => {
    shellWithProjects([beta], history);
    const store = createAppStore();
    await store.dispatch(setCurrentProject("beta"));
    await settle();
    expect(store.getState().project.commits).toEqual([]);
    expect(store.getState().project.currentProject).toEqual(beta);
  });

  it("keeps the open project as it is when asked for it again", async () => {
    const shell = shellWithProjects([alpha], history);
    const store = createAppStore();
    await store.dispatch(setCurrentProject("alpha"));
    await settle();
    await store.dispatch(setCurrentProject("alpha"));
    await settle();
    expect(shell.callsOf("get_project")).toHaveLength(1);
    expect(shell.callsOf("get_commits")).toHaveLength(1);
  });

  it.each([[undefined], [null], [""]])("closes the project when asked for %j", async (id) => {
    shellWithProjects([alpha], history);
    const store = createAppStore();
    await store.dispatch(setCurrentProject("alpha"));
    await store.dispatch(setCurrentProject(id));
    expect(store.getState().project.currentProject).toBeNull();
  });

  it("drops a project that answers after a later one was asked for", async () => {
    const shell = shellWithProjects([alpha, beta], history);
    const slowAlpha = deferred<Project>();
    shell.on("get_project", ({ id }) => (id === "alpha" ? slowAlpha.promise : beta));
    const store = createAppStore();

    const openingAlpha = store.dispatch(setCurrentProject("alpha"));
    await store.dispatch(setCurrentProject("beta"));
    slowAlpha.resolve(alpha);
    await openingAlpha;
    await settle();

    expect(store.getState().project.currentProject).toEqual(beta);
    expect(store.getState().project.commits).toEqual([]);
    expect(store.getState().project.activeCommit).toBe("");
  });

  it("drops commits and active commit of a project the user has left", async () => {
    const shell = shellWithProjects([alpha, beta], history);
    const slowCommits = deferred<Commit[]>();
    shell.on("get_commits", ({ directory }) => (directory === alpha.location ? slowCommits.promise : null));
    const store = createAppStore();

    await store.dispatch(setCurrentProject("alpha"));
    store.dispatch(resetData());
    await store.dispatch(setCurrentProject("beta"));
    await settle();
    slowCommits.resolve([commit("a1")]);
    await settle();

    expect(store.getState().project.currentProject).toEqual(beta);
    expect(store.getState().project.commits).toEqual([]);
  });

  it("keeps the open project, and its reloads, when another cannot be read", async () => {
    shellWithProjects([alpha], history);
    const store = createAppStore();
    await store.dispatch(setCurrentProject("alpha"));
    await settle();
    const failed = await store.dispatch(setCurrentProject("missing"));
    expect(failed.meta.requestStatus).toBe("rejected");
    expect(store.getState().project.currentProject).toEqual(alpha);

    history[alpha.location].active = "a1";
    await store.dispatch(setActiveCommit(alpha));
    expect(store.getState().project.activeCommit).toBe("a1");
    history[alpha.location].active = "a2";
  });

  it("leaves the commits as they were when a mark cannot be read", async () => {
    const shell = shellWithProjects([alpha], history);
    const store = createAppStore();
    await store.dispatch(setCurrentProject("alpha"));
    await settle();
    shell.on("get_commit_mark", () => {
      throw new FailureReply("io error");
    });
    const reload = await store.dispatch(setCurrentProjectCommits(alpha));
    expect(reload.meta.requestStatus).toBe("rejected");
    expect(store.getState().project.commits).toHaveLength(2);
  });
});

describe("resetData", () => {
  it("empties the project state", async () => {
    shellWithProjects([project("alpha")], { "/work/alpha": { commits: [commit("a1")], active: "a1" } });
    const store = createAppStore();
    await store.dispatch(setCurrentProject("alpha"));
    await settle();
    store.dispatch(resetData());
    const { currentProject, activeCommit, commits } = store.getState().project;
    expect({ currentProject, activeCommit, commits }).toEqual({ currentProject: null, activeCommit: "", commits: [] });
  });
});

describe("mark look-ups", () => {
  it("keep at most 32 in flight however long the history", async () => {
    const alpha = project("alpha");
    const commits = Array.from({ length: 100 }, (_, i) => commit(`c${i}`));
    const shell = shellWithProjects([alpha], { [alpha.location]: { commits, active: "c0" } });
    let inFlight = 0;
    let most = 0;
    shell.on("get_commit_mark", async ({ commitHash }) => {
      most = Math.max(most, ++inFlight);
      await new Promise((resolve) => setTimeout(resolve, 1));
      inFlight--;
      return commitHash === "c99" ? red : null;
    });
    const loaded = await createAppStore().dispatch(setCurrentProjectCommits(alpha));
    expect(most).toBe(32);
    expect((loaded.payload as MarkedCommit[]).map((c) => c.mark)).toEqual([...Array(99).fill(null), red]);
  });
});
