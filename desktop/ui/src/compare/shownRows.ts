import type { DiffStatus } from "../records/records";
import { turnRound, type FileRow } from "./compareCommits";

export type ChangeStatus = Exclude<DiffStatus, "Unchanged">;
export const CHANGE_STATUSES: ChangeStatus[] = ["Added", "Modified", "Deleted"];

/** Stands in for the rows when no row is left to show. */
export const PLACEHOLDER_ROW: FileRow = { status: "Unchanged", path: "", name: "", source: null, target: null };

/** The rows as the exchange mode tells them: from the target to the source while it is on. */
export function exchangedRows(rows: FileRow[], exchanged: boolean): FileRow[] {
  return exchanged ? rows.map((row) => ({ ...row, status: turnRound(row.status) })) : rows;
}

/** How many rows each status box would show. */
export function countByStatus(rows: FileRow[]): Record<ChangeStatus, number> {
  const counts = { Added: 0, Modified: 0, Deleted: 0 };
  for (const row of rows) if (row.status !== "Unchanged") counts[row.status]++;
  return counts;
}

/**
 * The rows under the ticked statuses; nothing ticked counts as all three
 * ticked, so unchanged (or ignored) files are never listed as differences.
 * One placeholder row when none is left.
 */
export function shownRows(rows: FileRow[], visible: ReadonlySet<ChangeStatus>): FileRow[] {
  const statuses: ReadonlySet<DiffStatus> = visible.size === 0 ? new Set(CHANGE_STATUSES) : visible;
  const shown = rows.filter((row) => statuses.has(row.status));
  return shown.length > 0 ? shown : [PLACEHOLDER_ROW];
}
