import { useCallback, useEffect } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import type { Commit } from "../records/records";
import { callNative } from "../shell/bridge";
import { selectSelectedCommits, updateSelectecdCommits } from "../state/commitsTableSlice";
import { useAppDispatch, useAppSelector } from "../state/store";
import type { ProjectViewerType } from "./commitActions";

/** The comparison window's address for two commits of a project, the first as the source. */
export function compareAddress(projectId: string, source: string, target: string): string {
  return `/compare-commit?project_id=${projectId}&source=${source}&target=${target}`;
}

/**
 * Selection of commits in the main window's views. `selectCommit(commit,
 * event)` makes the commit the whole selection, or with Ctrl or Command adds
 * it (a selected commit is taken out); `clearSelection()` empties it.
 * `useCompareOnSecondCommit` opens the comparison as soon as two are selected.
 *
 *   const { selectCommit, clearSelection } = useCommitSelection();
 *   <div onClick={(event) => selectCommit(commit, event)} />
 */
export function useCommitSelection() {
  const dispatch = useAppDispatch();
  const selectCommit = useCallback(
    (commit: Commit, event: { ctrlKey: boolean; metaKey: boolean }) => {
      dispatch(updateSelectecdCommits({ commit, single: !(event.ctrlKey || event.metaKey) }));
    },
    [dispatch],
  );
  const clearSelection = useCallback(() => dispatch(updateSelectecdCommits({})), [dispatch]);
  return { selectCommit, clearSelection };
}

/** Opens a comparison window when the selection holds two commits, then empties the selection. */
export function useCompareOnSecondCommit(projectId: string | undefined, viewerType: ProjectViewerType) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const selected = useAppSelector(selectSelectedCommits);
  useEffect(() => {
    if (!projectId || selected.length !== 2) return;
    const [source, target] = selected;
    callNative("plugin:window|create", {
      label: `compare-commit-${Date.now()}`,
      url: compareAddress(projectId, source.hash, target.hash),
      title: t("Compare commits"),
      width: 900,
      minWidth: 900,
      minHeight: 400,
    }).catch((error) => console.error("opening the comparison window failed", error));
    dispatch(updateSelectecdCommits({}));
    captureUsageEvent("handle_commit_compare", { project_viewer_type: viewerType });
  }, [projectId, selected, viewerType, dispatch, t]);
}
