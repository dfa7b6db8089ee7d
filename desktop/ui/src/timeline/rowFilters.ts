import type { MarkedCommit } from "../records/records";
import type { ChangeRecord, ChangeStatus } from "../commits/groupChanges";

/** The change records under the ticked statuses; nothing ticked lists them all. */
export function shownChanges(records: readonly ChangeRecord[], ticked: ReadonlySet<ChangeStatus>): readonly ChangeRecord[] {
  if (ticked.size === 0) return records;
  return records.filter((record) => ticked.has(record.status));
}

/** The commits marked with the chosen mark; no mark chosen shows them all. */
export function commitsWithMark(commits: readonly MarkedCommit[], markName: string | null): readonly MarkedCommit[] {
  if (!markName) return commits;
  return commits.filter((commit) => commit.mark?.name === markName);
}
