import type { Commit } from "../records/records";

/**
 * Rules that every view with commit actions (logic map, timeline, mini window)
 * follows alike. Plain functions, no React.
 */

/** The author every commit made from the interface carries. */
export const COMMIT_AUTHOR = "Tembrivol";

/** Longest commit message a field accepts, in UTF-16 units as the field counts them. */
export const MESSAGE_MAX_LENGTH = 200;

/** How many commits name each commit as their first parent. */
export function childrenCounts(commits: readonly Pick<Commit, "hash" | "parents">[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const commit of commits) {
    const parent = commit.parents[0];
    if (parent) counts.set(parent, (counts.get(parent) ?? 0) + 1);
  }
  return counts;
}

/**
 * Deleting would cut history apart or pull the folder's own state away: only
 * a commit that is not the active one and has at most one child can go.
 */
export function canDeleteCommit(hash: string, activeCommit: string, childCount: number): boolean {
  return hash !== activeCommit && childCount <= 1;
}

export type SubmitDecision = "cancel" | "ignore" | "submit";

/**
 * What a try to submit an edited message does: the unchanged text (blanks at
 * either end aside) only closes the editor, a blank text does nothing, any
 * other text is submitted as typed.
 */
export function decideSubmit(text: string, initialMessage: string): SubmitDecision {
  const trimmed = text.trim();
  if (trimmed === initialMessage.trim()) return "cancel";
  if (trimmed === "") return "ignore";
  return "submit";
}

/** Shows "Command" of an accelerator as the command key sign, as the commit button's tooltip does. */
export function acceleratorLabel(accelerator: string): string {
  return accelerator.replace(/Command/g, "⌘");
}
