import type { DiffStatus } from "../records/records";

export type ChangeStatus = Exclude<DiffStatus, "Unchanged">;
export const CHANGE_STATUSES: readonly ChangeStatus[] = ["Added", "Modified", "Deleted"];

export interface ChangeRecord {
  path: string;
  status: ChangeStatus;
  /** The path's last component. */
  name: string;
}

export interface GroupedChanges {
  /** Added first, then modified, then deleted; each group in the order of the status answer. */
  records: ChangeRecord[];
  counts: Record<ChangeStatus, number>;
}

function lastComponent(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, "");
  return trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1);
}

/** The folder's changes as the views list them; unchanged paths are left out. */
export function groupChanges(recordsMap: Record<string, DiffStatus>): GroupedChanges {
  const groups: Record<ChangeStatus, ChangeRecord[]> = { Added: [], Modified: [], Deleted: [] };
  for (const [path, status] of Object.entries(recordsMap)) {
    if (status === "Unchanged" || !(status in groups)) continue;
    groups[status].push({ path, status, name: lastComponent(path) });
  }
  return {
    records: CHANGE_STATUSES.flatMap((status) => groups[status]),
    counts: { Added: groups.Added.length, Modified: groups.Modified.length, Deleted: groups.Deleted.length },
  };
}
