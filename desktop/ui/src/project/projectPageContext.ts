import { createContext, useContext } from "react";
import type { RecordsMap } from "../commits/groupChanges";

/**
 * What the project page knows about its folder, for the view it shows (logic
 * map or timeline): the change state kept by `useTrackChanges` and the
 * project's location.
 *
 *   const { folder, needCommit, recordsMap, checkNeedCommit } = useProjectPage();
 */
export interface ProjectPageState {
  folder: string;
  needCommit: boolean;
  recordsMap: RecordsMap;
  checkNeedCommit: () => Promise<void>;
}

export const ProjectPageContext = createContext<ProjectPageState>({
  folder: "",
  needCommit: false,
  recordsMap: {},
  checkNeedCommit: async () => {},
});

export function useProjectPage(): ProjectPageState {
  return useContext(ProjectPageContext);
}
