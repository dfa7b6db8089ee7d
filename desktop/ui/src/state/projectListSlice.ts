import { createAsyncThunk, createSlice } from "@reduxjs/toolkit";
import { loadProjects } from "../projects/loadProjects";
import type { Project } from "../records/records";
import { readSortInfo, writeSortInfo, type SortInfo } from "../storage/webStorage";

export interface ProjectListState {
  projects: Project[];
  sortInfo: SortInfo;
  /** The load whose answer counts: an older load that answers late is dropped. */
  latestLoad: string | null;
}

export const updateProjects = createAsyncThunk(
  "projectList/updateProjects",
  async (sortInfo: SortInfo): Promise<Project[]> => loadProjects(sortInfo.sortKey, sortInfo.sortReverse),
);

export const updateSortInfo = createAsyncThunk(
  "projectList/updateSortInfo",
  async (sortInfo: SortInfo, { dispatch }): Promise<SortInfo> => {
    void dispatch(updateProjects(sortInfo));
    writeSortInfo(sortInfo);
    return sortInfo;
  },
);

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
        if (state.latestLoad === action.meta.requestId) state.projects = action.payload;
      })
      .addCase(updateSortInfo.fulfilled, (state, action) => {
        state.sortInfo = action.payload;
      });
  },
});

export const projectListReducer = projectListSlice.reducer;
