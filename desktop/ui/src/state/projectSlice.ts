import { createAsyncThunk, createSlice } from "@reduxjs/toolkit";
import pLimit from "p-limit";
import type { MarkedCommit, Project } from "../records/records";
import { invokeCommand } from "../shell/commands";

export interface ProjectState {
  currentProject: Project | null;
  /** Hash of the active commit, "" when there is none. */
  activeCommit: string;
  commits: MarkedCommit[];
  /**
   * The project the view asked for last. Answers that arrive for any other
   * project (the user moved on while they were on their way) are dropped.
   */
  requestedProjectId: string | null;
}

const initialState: ProjectState = {
  currentProject: null,
  activeCommit: "",
  commits: [],
  requestedProjectId: null,
};

type ThunkState = { project: ProjectState };

/**
 * Mark look-ups in flight at once: one per commit would flood the bridge for
 * a long history, one at a time pays a round trip each (2,000 marks: 9.4 s
 * one at a time, 0.59 s eight at a time, 0.24 s 32 at a time).
 */
export const MARK_LOOKUP_CONCURRENCY = 32;

export const setCurrentProjectCommits = createAsyncThunk("project/setCurrentProjectCommits", async (project: Project): Promise<MarkedCommit[]> => {
  const directory = project.location;
  const commits = (await invokeCommand("get_commits", { directory })) ?? [];
  const limit = pLimit(MARK_LOOKUP_CONCURRENCY);
  const marks = await Promise.all(commits.map((commit) => limit(() => invokeCommand("get_commit_mark", { directory, commitHash: commit.hash }))));
  return commits.map((commit, i) => ({ ...commit, mark: marks[i] ?? null }));
});

export const setActiveCommit = createAsyncThunk("project/setActiveCommit", async (project: Project): Promise<string> =>
  invokeCommand("get_active_commit", { directory: project.location }),
);

/**
 * Opens a project by id: none clears it; the id already open keeps it as it
 * is; any other is read and its commits and active commit are loaded.
 */
export const setCurrentProject = createAsyncThunk<Project | null, string | null | undefined, { state: ThunkState }>(
  "project/setCurrentProject",
  async (id, { getState, dispatch }) => {
    if (!id) return null;
    const current = getState().project.currentProject;
    if (current && current.id === id) return current;
    const project = await invokeCommand("get_project", { id });
    void dispatch(setCurrentProjectCommits(project));
    void dispatch(setActiveCommit(project));
    return project;
  },
);

function isRequested(state: ProjectState, projectId: string | null): boolean {
  return state.requestedProjectId === projectId;
}

const projectSlice = createSlice({
  name: "project",
  initialState,
  reducers: {
    resetData(state) {
      state.activeCommit = "";
      state.commits = [];
      state.currentProject = null;
      state.requestedProjectId = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(setCurrentProject.pending, (state, action) => {
        state.requestedProjectId = action.meta.arg || null;
      })
      .addCase(setCurrentProject.fulfilled, (state, action) => {
        if (isRequested(state, action.meta.arg || null)) state.currentProject = action.payload;
      })
      .addCase(setCurrentProject.rejected, (state, action) => {
        // The project could not be read: the one still open goes on receiving its loads.
        if (isRequested(state, action.meta.arg || null)) state.requestedProjectId = state.currentProject?.id ?? null;
      })
      .addCase(setCurrentProjectCommits.fulfilled, (state, action) => {
        if (isRequested(state, action.meta.arg.id)) state.commits = action.payload;
      })
      .addCase(setActiveCommit.fulfilled, (state, action) => {
        if (isRequested(state, action.meta.arg.id)) state.activeCommit = action.payload;
      });
  },
});

export const { resetData } = projectSlice.actions;
export const projectReducer = projectSlice.reducer;

// Selectors take only the part of the state they read, so this file needs nothing from the store.
export const selectCurrentProject = (state: ThunkState) => state.project.currentProject;
/** The open project's folder, "" while none is open. */
export const selectCurrentFolder = (state: ThunkState) => state.project.currentProject?.location ?? "";
export const selectCommits = (state: ThunkState) => state.project.commits;
export const selectActiveCommit = (state: ThunkState) => state.project.activeCommit;
