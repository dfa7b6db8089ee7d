import type { MarkedCommit } from "../records/records";

/** The hash of the box that stands for the next commit. */
export const PLACEHOLDER_HASH = "-1";

export function isPlaceholder(record: { hash: string }): boolean {
  return record.hash === PLACEHOLDER_HASH;
}

/**
 * The records the map lays out: the next commit's placeholder below the
 * active commit, then every commit, newest first; without an active commit
 * the placeholder alone (the commits would not hang together under it).
 */
export function graphRecords(commits: readonly MarkedCommit[], activeCommit: string, now: Date = new Date()): MarkedCommit[] {
  const placeholder: MarkedCommit = {
    hash: PLACEHOLDER_HASH,
    parents: [activeCommit],
    time: now.toISOString(),
    tree: "",
    author: "",
    message: "",
    mark: null,
  };
  if (!activeCommit) return [placeholder];
  const newestFirst = [...commits].sort((a, b) => Date.parse(b.time) - Date.parse(a.time));
  return [placeholder, ...newestFirst];
}

/** Hashes on the way from a commit back to the first commit, the commit itself left out. */
export function ancestorsOf(hash: string, commits: readonly { hash: string; parents: string[] }[]): Set<string> {
  const firstParent = new Map(commits.map((commit) => [commit.hash, commit.parents[0] ?? ""]));
  const ancestors = new Set<string>();
  let current = firstParent.get(hash) ?? "";
  while (current && !ancestors.has(current)) {
    ancestors.add(current);
    current = firstParent.get(current) ?? "";
  }
  return ancestors;
}
