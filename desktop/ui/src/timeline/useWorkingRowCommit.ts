import { useState } from "react";
import { captureUsageEvent } from "../analytics/usageEvents";
import { createCommit } from "../commits/commitActions";
import { useCommitReloads } from "../commits/useCommitActions";

/**
 * The working row's commit: records the folder with the message as typed.
 * A failure is only written to the console; whatever the outcome, the
 * commits, the active commit and the folder's change state are read again.
 */
export function useWorkingRowCommit(folder: string, checkNeedCommit: () => Promise<void>) {
  const [committing, setCommitting] = useState(false);
  const { reloadCommits, reloadActiveCommit } = useCommitReloads();
  const commit = async (message: string) => {
    if (!folder || committing) return;
    setCommitting(true);
    try {
      await createCommit(folder, message);
      captureUsageEvent("create_commit_success", { is_mini_mode: false, project_viewer_type: "timeline" });
    } catch (failure) {
      console.error("Failed to create commit", failure);
    } finally {
      setCommitting(false);
      await Promise.all([reloadCommits(), reloadActiveCommit(), checkNeedCommit()]);
    }
  };
  return { committing, commit };
}
