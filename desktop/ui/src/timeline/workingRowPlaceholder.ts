import type { TFunction } from "i18next";
import { CHANGE_STATUSES, type ChangeStatus } from "../commits/groupChanges";

/**
 * The hint in the working row's input: each status that has changes with its
 * count ("Added 2 , Modified 1 , ..."), or "Changes to folder ," when no
 * change records came with the answer, then how to commit.
 */
export function workingRowPlaceholder(t: TFunction, counts: Record<ChangeStatus, number>, recordCount: number): string {
  const separator = t(",");
  const lead =
    recordCount > 0
      ? CHANGE_STATUSES.filter((status) => counts[status] > 0)
          .map((status) => `${t(status)} ${counts[status]} ${separator}`)
          .join("")
      : `${t("Changes to folder")}${separator}`;
  return `${lead}${t("enter description and press Enter to create a commit")}`;
}
