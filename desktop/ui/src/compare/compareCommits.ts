import type { DiffMeta, DiffStatus } from "../records/records";
import { systemPaths } from "../projects/projectPaths";
import { invokeCommand } from "../shell/commands";

export interface FileRow {
  status: DiffStatus;
  path: string;
  name: string;
  source: DiffMeta | null;
  target: DiffMeta | null;
}

/** "diff_commits" tells the change from the target to the source; rows tell it the other way. */
export function turnRound(status: DiffStatus): DiffStatus {
  if (status === "Added") return "Deleted";
  if (status === "Deleted") return "Added";
  return status;
}

const byName = new Intl.Collator("zh-Hans-CN");

/**
 * The files that differ between two commits, one row per file (folders left
 * out), each telling the change from the source commit to the target commit,
 * sorted by name. Rejects with the command's failure text.
 */
export async function compareCommits(directory: string, sourceHash: string, targetHash: string): Promise<FileRow[]> {
  const answer = await invokeCommand("diff_commits", { directory, sourceCommit: sourceHash, targetCommit: targetHash });
  console.log("origin diff result", answer);
  // The names come from pure path rules: a bridge call per row would not hold 50,000 rows.
  const { basename } = systemPaths();
  const rows: FileRow[] = [];
  for (const [path, [status, source, target]] of Object.entries(answer ?? {})) {
    if (source?.is_dir || target?.is_dir) continue;
    rows.push({ status: turnRound(status), path, name: basename(path), source, target });
  }
  return rows.sort((a, b) => byName.compare(a.name, b.name));
}
