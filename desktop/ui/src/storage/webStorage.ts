/** Keys the interface keeps in the page's web storage, and their readers. */

export const LocalKey = {
  projectListSortKey: "projectListSortKey",
  projectListSortReverse: "projectListSortReverse",
  projectViewType: "project_view_type",
  synchronizingChangesOnRenameProject: "synchronizingChangesOnRenameProject",
  /** The translation layer remembers the language here. */
  language: "i18nextLng",
} as const;

export const SessionKey = {
  setupArgs: "setup_args",
  createProjectLocation: "create_project_location",
  appTypeReseted: "appTypeReseted",
} as const;

export type SortKey = "name" | "last_modified";

export interface SortInfo {
  sortKey: SortKey;
  sortReverse: boolean;
}

export type ProjectViewType = "logicMap" | "timeline";

export function readSortInfo(): SortInfo {
  const key = localStorage.getItem(LocalKey.projectListSortKey);
  return {
    sortKey: key === "name" ? "name" : "last_modified",
    sortReverse: localStorage.getItem(LocalKey.projectListSortReverse) === "true",
  };
}

export function writeSortInfo(sortInfo: SortInfo): void {
  localStorage.setItem(LocalKey.projectListSortKey, sortInfo.sortKey);
  localStorage.setItem(LocalKey.projectListSortReverse, String(sortInfo.sortReverse));
}

export function readProjectViewType(): ProjectViewType {
  return localStorage.getItem(LocalKey.projectViewType) === "timeline" ? "timeline" : "logicMap";
}

export function writeProjectViewType(viewType: ProjectViewType): void {
  localStorage.setItem(LocalKey.projectViewType, viewType);
}
