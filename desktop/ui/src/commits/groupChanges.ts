import type { DiffStatus } from "../records/records";

/**
 * The changes of a folder as the views list them: `groupChanges(recordsMap)`
 * from the "need_commit" answer gives the records (added, then modified, then
 * deleted, each group in the answer's order) and how many of each there are.
 */

export type ChangeStatus = "Added" | "Modified" | "Deleted";

export const CHANGE_STATUSES: readonly ChangeStatus[] = ["Added", "Modified", "Deleted"];

export interface ChangeRecord {
  path: string;
  status: ChangeStatus;
  /** The path's last component. */
  name: string;
}

export interface GroupedChanges {
  records: ChangeRecord[];
  counts: Record<ChangeStatus, number>;
}

export type RecordsMap = Record<string, DiffStatus>;

function lastComponent(path: string): string {
  const parts = path.split(/[\\/]/).filter((part) => part !== "");
  return parts.length > 0 ? parts[parts.length - 1] : path;
}

export function groupChanges(recordsMap: RecordsMap): GroupedChanges {
  const groups: Record<ChangeStatus, ChangeRecord[]> = { Added: [], Modified: [], Deleted: [] };
  for (const [path, status] of Object.entries(recordsMap)) {
    if (status === "Added" || status === "Modified" || status === "Deleted") {
      groups[status].push({ path, status, name: lastComponent(path) });
    }
  }
  return {
    records: [...groups.Added, ...groups.Modified, ...groups.Deleted],
    counts: { Added: groups.Added.length, Modified: groups.Modified.length, Deleted: groups.Deleted.length },
  };
}
