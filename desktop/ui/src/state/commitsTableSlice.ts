import { createSlice, type PayloadAction } from "@reduxjs/toolkit";
import type { Commit } from "../records/records";
import { readProjectViewType, writeProjectViewType, type ProjectViewType } from "../storage/webStorage";

export interface CommitsTableState {
  /** Selected commits in the order the user picked them. */
  selectecdCommits: Commit[];
  projectViewType: ProjectViewType;
}

function initialState(): CommitsTableState {
  return { selectecdCommits: [], projectViewType: readProjectViewType() };
}

const commitsTableSlice = createSlice({
  name: "commitsTable",
  initialState,
  reducers: {
    /**
     * No commit empties the selection; a selected commit is taken out; with
     * `single` the commit becomes the whole selection; otherwise it is added.
     */
    updateSelectecdCommits(state, action: PayloadAction<{ commit?: Commit | null; single?: boolean }>) {
      const { commit, single } = action.payload;
      if (!commit) {
        state.selectecdCommits = [];
      } else if (state.selectecdCommits.some((selected) => selected.hash === commit.hash)) {
        state.selectecdCommits = state.selectecdCommits.filter((selected) => selected.hash !== commit.hash);
      } else if (single) {
        state.selectecdCommits = [commit];
      } else {
        state.selectecdCommits.push(commit);
      }
    },
    viewTypeChanged(state, action: PayloadAction<ProjectViewType>) {
      state.projectViewType = action.payload;
    },
  },
});

export const { updateSelectecdCommits } = commitsTableSlice.actions;
export const commitsTableReducer = commitsTableSlice.reducer;

/** Shows the commits in the given view and remembers the choice for the next start. */
export function changeViewType(viewType: ProjectViewType) {
  writeProjectViewType(viewType);
  return commitsTableSlice.actions.viewTypeChanged(viewType);
}

type CommitsTableRoot = { commitsTable: CommitsTableState };
/** The selected commits in the order the user picked them. */
export const selectSelectedCommits = (state: CommitsTableRoot) => state.commitsTable.selectecdCommits;
export const selectOneCommitSelected = (state: CommitsTableRoot) => state.commitsTable.selectecdCommits.length === 1;
export const selectProjectViewType = (state: CommitsTableRoot) => state.commitsTable.projectViewType;
