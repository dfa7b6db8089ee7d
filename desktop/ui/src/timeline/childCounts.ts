import type { Commit } from "../records/records";

/**
 * How many commits name each commit as their first parent, by hash. The
 * commits must form one tree over their first parents (one root, every first
 * parent listed, no hash twice, no cycle); when they do not, every commit
 * counts zero children, so the table still draws.
 */
export function countChildren(commits: readonly Commit[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const commit of commits) {
    if (counts.has(commit.hash)) return zeroCounts(commits);
    counts.set(commit.hash, 0);
  }
  let roots = 0;
  for (const commit of commits) {
    const parent = commit.parents[0];
    if (!parent) {
      roots++;
      continue;
    }
    const count = counts.get(parent);
    if (count === undefined) return zeroCounts(commits);
    counts.set(parent, count + 1);
  }
  if (commits.length > 0 && (roots !== 1 || !allReachRoot(commits))) return zeroCounts(commits);
  return counts;
}

function zeroCounts(commits: readonly Commit[]): Map<string, number> {
  return new Map(commits.map((commit) => [commit.hash, 0]));
}

/** With one root and every first parent listed, only a cycle keeps a commit from the root. */
function allReachRoot(commits: readonly Commit[]): boolean {
  const parentOf = new Map(commits.map((commit) => [commit.hash, commit.parents[0] || ""]));
  const reaches = new Map<string, boolean>();
  for (const commit of commits) {
    const path: string[] = [];
    const onPath = new Set<string>();
    let hash = commit.hash;
    while (hash && !reaches.has(hash)) {
      if (onPath.has(hash)) return false;
      onPath.add(hash);
      path.push(hash);
      hash = parentOf.get(hash) ?? "";
    }
    for (const visited of path) reaches.set(visited, true);
  }
  return true;
}
