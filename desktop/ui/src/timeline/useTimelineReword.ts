import i18n from "i18next";
import { useCallback } from "react";
import { useEditCommitAction } from "../commits/useCommitActions";
import { showToast } from "../notify/notifications";
import { failureText } from "../shell/commandFailure";

export const EDIT_FAILED_TITLE = "Failed to edit commit";

/**
 * Rewording from a timeline row: the shared reword action of the main window,
 * and after a failed reword a destructive toast that names it, with the
 * failure as its description.
 */
export function useTimelineReword(needCommit: boolean) {
  const toastFailure = useCallback((failure: unknown) => {
    showToast({ title: i18n.t(EDIT_FAILED_TITLE), description: failureText(failure), destructive: true });
  }, []);
  const { editCommitAction } = useEditCommitAction("main", needCommit, toastFailure);
  return editCommitAction;
}
