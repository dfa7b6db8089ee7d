import i18n from "i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { reportFailure, showMessage, showToast } from "../notify/notifications";
import type { Commit } from "../records/records";
import { invokeCommand } from "../shell/commands";
import { COMMIT_AUTHOR } from "./commitRules";
import type { MarkName } from "./markColours";

/**
 * The commit actions as plain functions, for the logic map, the timeline and
 * the mini window alike. Each takes the folder and the window kind it is
 * shown in; refusals and notices follow that kind (main window: toasts, mini
 * window: messages). Reloading the store afterwards is the caller's part (the
 * hooks of useCommitActions do it), so these stay free of React.
 *
 *   await createCommit(folder, "first drawing");
 *   if (await switchCommit({ directory, commit, needCommit, windowKind: "main", setSwitching })) ...
 *   if (await editCommit({ directory, commitHash, newMessage, needCommit, windowKind })) closeEditor();
 *   await deleteCommit({ directory, commitHash, activeCommit, viewerType: "logicMap" });
 *   await changeCommitMark(directory, commitHash, "red" | null);
 */

export type WindowKind = "main" | "mini";

/** The `project_viewer_type` property of usage events. */
export type ProjectViewerType = "logicMap" | "timeline" | "mini";

export const CHANGES_REFUSAL = "Changes to folder, create commit first";
export const LOCKED_REFUSAL = "A commit is being created or switched";

/** A refused action: a destructive toast in the main window, an error message in the mini window. */
export function showRefusal(windowKind: WindowKind, key: string, placement: "title" | "description" = "description"): void {
  const text = i18n.t(key);
  if (windowKind === "mini") showMessage("error", text);
  else if (placement === "title") showToast({ title: text, destructive: true });
  else showToast({ title: "", description: text, destructive: true });
}

/** Whether a commit or a switch holds the folder's lock right now. */
export async function folderIsLocked(directory: string): Promise<boolean> {
  return (await invokeCommand("get_lock_status", { directory })) === true;
}

/** Records the folder as a new commit with the message as typed. Rejects with the failure. */
export async function createCommit(directory: string, message: string): Promise<void> {
  await invokeCommand("commit", { directory, message, author: COMMIT_AUTHOR });
}

export interface SwitchRequest {
  directory: string;
  commit: Commit;
  needCommit: boolean;
  windowKind: WindowKind;
  /** Marks the control as switching from the lock check to the end of the switch. */
  setSwitching: (switching: boolean) => void;
}

/**
 * Puts the folder back to a commit: refused while the folder has changes
 * (before the lock is asked) or while the folder is locked. Answers whether
 * the folder was switched; a failure of the switch ends the switching state
 * and shows its text.
 */
export async function switchCommit({ directory, commit, needCommit, windowKind, setSwitching }: SwitchRequest): Promise<boolean> {
  if (needCommit) {
    showRefusal(windowKind, CHANGES_REFUSAL, "title");
    return false;
  }
  setSwitching(true);
  try {
    if (await folderIsLocked(directory)) {
      showRefusal(windowKind, LOCKED_REFUSAL);
      return false;
    }
    await invokeCommand("switch_commit", { directory, commitHash: commit.hash });
  } catch (failure) {
    reportFailure(failure);
    return false;
  } finally {
    setSwitching(false);
  }
  if (windowKind === "mini") {
    showMessage("success", i18n.t("Switch commit successful"), { durationMs: 1000, showIcon: false });
  } else {
    showToast({
      title: i18n.t("Switch commit successful"),
      description: `${i18n.t("Commit switched to:")}${commit.message}`,
      durationMs: 1600,
    });
  }
  return true;
}

export interface EditRequest {
  directory: string;
  commitHash: string;
  newMessage: string;
  needCommit: boolean;
  windowKind: WindowKind;
  /** Runs after a failure of the reword itself has been shown (the timeline adds its toast). */
  onFailure?: (failure: unknown) => void;
}

/**
 * Rewords a commit with the message as typed; refused while the folder has
 * changes or is locked. Answers whether the commit was reworded; a failure
 * shows its text as an error message.
 */
export async function editCommit({ directory, commitHash, newMessage, needCommit, windowKind, onFailure }: EditRequest): Promise<boolean> {
  if (needCommit) {
    showRefusal(windowKind, CHANGES_REFUSAL);
    return false;
  }
  try {
    if (await folderIsLocked(directory)) {
      showRefusal(windowKind, LOCKED_REFUSAL);
      return false;
    }
    await invokeCommand("edit_commit", { directory, commitHash, newMessage });
    return true;
  } catch (failure) {
    reportFailure(failure);
    onFailure?.(failure);
    return false;
  }
}

export interface DeleteRequest {
  directory: string;
  commitHash: string;
  activeCommit: string;
  viewerType: ProjectViewerType;
}

/**
 * Deletes a commit that is not the active one. A running commit or switch
 * refuses it first: a rewrite under a switch would pull objects from under
 * it. Answers whether the commit was deleted; a failure goes to the console
 * only.
 */
export async function deleteCommit({ directory, commitHash, activeCommit, viewerType }: DeleteRequest): Promise<boolean> {
  if (commitHash === activeCommit) {
    console.log("is active commit");
    return false;
  }
  try {
    if (await folderIsLocked(directory)) {
      showRefusal("main", LOCKED_REFUSAL);
      return false;
    }
    await invokeCommand("delete_commit", { directory, commitHash });
  } catch (failure) {
    console.error("delete_commit failed", failure);
    return false;
  }
  captureUsageEvent("delete_commit_success", { project_viewer_type: viewerType });
  return true;
}

/** Sets a commit's colour mark, or removes it with null. A failure goes to the console only. */
export async function changeCommitMark(directory: string, commitHash: string, mark: MarkName | null): Promise<void> {
  try {
    if (mark) await invokeCommand("set_commit_mark", { directory, commitHash, mark });
    else await invokeCommand("unset_commit_mark", { directory, commitHash });
  } catch (failure) {
    console.error("changing the commit mark failed", failure);
  }
}
