import { createAsyncThunk, createSlice, original } from "@reduxjs/toolkit";
import { loadProjects } from "../projects/loadProjects";
import type { Project } from "../records/records";
import { readSortInfo, writeSortInfo, type SortInfo } from "../storage/webStorage";

export interface ProjectListState {
  projects: Project[];
  sortInfo: SortInfo;
  /** The load whose answer counts: an older load that answers late is dropped. */
  latestLoad: string | null;
}

export const updateProjects = createAsyncThunk("projectList/updateProjects", async (sortInfo: SortInfo): Promise<Project[]> =>
  loadProjects(sortInfo.sortKey, sortInfo.sortReverse),
);

export const updateSortInfo = createAsyncThunk("projectList/updateSortInfo", async (sortInfo: SortInfo, { dispatch }): Promise<SortInfo> => {
  void dispatch(updateProjects(sortInfo));
  writeSortInfo(sortInfo);
  return sortInfo;
});

const sameProject = (a: Project, b: Project) =>
  a.id === b.id &&
  a.name === b.name &&
  a.location === b.location &&
  a.last_modified === b.last_modified &&
  a.location_existing === b.location_existing &&
  a.description === b.description;

/**
 * The new list, with each project that did not change kept as the object
 * it was: rows of unchanged projects are not drawn again, so a reload or a
 * new sort of hundreds of projects only moves them.
 */
function keepUnchanged(previous: readonly Project[], next: Project[]): Project[] {
  const byId = new Map(previous.map((project) => [project.id, project]));
  return next.map((project) => {
    const before = byId.get(project.id);
    return before && sameProject(before, project) ? before : project;
  });
}

function initialState(): ProjectListState {
  return { projects: [], sortInfo: readSortInfo(), latestLoad: null };
}

const projectListSlice = createSlice({
  name: "projectList",
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(updateProjects.pending, (state, action) => {
        state.latestLoad = action.meta.requestId;
      })
      .addCase(updateProjects.fulfilled, (state, action) => {
        if (state.latestLoad === action.meta.requestId) state.projects = keepUnchanged(original(state.projects) ?? [], action.payload);
      })
      .addCase(updateSortInfo.fulfilled, (state, action) => {
        state.sortInfo = action.payload;
      });
  },
});

export const projectListReducer = projectListSlice.reducer;

type ProjectListRoot = { projectList: ProjectListState };
export const selectProjects = (state: ProjectListRoot) => state.projectList.projects;
export const selectSortInfo = (state: ProjectListRoot) => state.projectList.sortInfo;
