import { useCallback, useRef, useState } from "react";
import { captureUsageEvent } from "../analytics/usageEvents";
import type { Commit } from "../records/records";
import { selectActiveCommit, selectCurrentFolder, selectCurrentProject, setActiveCommit, setCurrentProjectCommits } from "../state/projectSlice";
import { useAppDispatch, useAppSelector, useAppStore } from "../state/store";
import { changeCommitMark, editCommit, switchCommit, type ProjectViewerType, type WindowKind } from "./commitActions";
import type { MarkName } from "./markColours";

/**
 * The commit actions bound to the window's open project and store. Each
 * control that switches calls its own `useSwitchCommitAction`, so that two
 * cards can each show their own running switch.
 *
 *   const { switching, switchCommitAction } = useSwitchCommitAction("main", needCommit);
 *   const { editCommitAction } = useEditCommitAction("mini", needCommit);
 *   const changeMark = useChangeMarkAction("timeline");
 *   const { reloadCommits, reloadActiveCommit } = useCommitReloads();
 */

/** Reloads of the open project's commits (with marks) and active commit. */
export function useCommitReloads() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const reloadCommits = useCallback(async () => {
    const project = selectCurrentProject(store.getState());
    if (project) await dispatch(setCurrentProjectCommits(project));
  }, [dispatch, store]);
  const reloadActiveCommit = useCallback(async () => {
    const project = selectCurrentProject(store.getState());
    if (project) await dispatch(setActiveCommit(project));
  }, [dispatch, store]);
  return { reloadCommits, reloadActiveCommit };
}

/**
 * `switchCommitAction(commit)` puts the folder back to the commit and answers
 * whether it did; it does nothing without an open project, for the active
 * commit, or while this control's previous switch still runs.
 */
export function useSwitchCommitAction(windowKind: WindowKind, needCommit: boolean) {
  const store = useAppStore();
  const { reloadActiveCommit } = useCommitReloads();
  const [switching, setSwitchingState] = useState(false);
  // The state lags a render behind; a double click must still start one switch.
  const running = useRef(false);
  const switchCommitAction = useCallback(
    async (commit: Commit): Promise<boolean> => {
      const state = store.getState();
      const currentProject = selectCurrentProject(state);
      const activeCommit = selectActiveCommit(state);
      if (!currentProject || commit.hash === activeCommit || running.current) return false;
      running.current = true;
      let switched: boolean;
      try {
        switched = await switchCommit({
          directory: currentProject.location,
          commit,
          needCommit,
          windowKind,
          setSwitching: setSwitchingState,
        });
      } finally {
        running.current = false;
      }
      await reloadActiveCommit();
      return switched;
    },
    [store, needCommit, windowKind, reloadActiveCommit],
  );
  return { switching, switchCommitAction };
}

/**
 * `editCommitAction(hash, message)` rewords a commit and answers whether it
 * did; `onFailure` runs after a failed reword (not after a refusal).
 */
export function useEditCommitAction(windowKind: WindowKind, needCommit: boolean, onFailure?: (failure: unknown) => void) {
  const store = useAppStore();
  const { reloadCommits, reloadActiveCommit } = useCommitReloads();
  const editCommitAction = useCallback(
    async (commitHash: string, newMessage: string): Promise<boolean> => {
      const project = selectCurrentProject(store.getState());
      if (!project) return false;
      const edited = await editCommit({ directory: project.location, commitHash, newMessage, needCommit, windowKind, onFailure });
      if (edited) await Promise.all([reloadActiveCommit(), reloadCommits()]);
      return edited;
    },
    [store, needCommit, windowKind, reloadCommits, reloadActiveCommit, onFailure],
  );
  return { editCommitAction };
}

/** The views' change action of `MarkPicker`: set or remove the mark, reload, report the click. */
export function useChangeMarkAction(viewerType: ProjectViewerType) {
  const store = useAppStore();
  const { reloadCommits } = useCommitReloads();
  return useCallback(
    async (commit: Commit, mark: MarkName | null) => {
      const project = selectCurrentProject(store.getState());
      if (!project) return;
      await changeCommitMark(project.location, commit.hash, mark);
      await reloadCommits();
      captureUsageEvent("btn_click_change_mark", { project_viewer_type: viewerType });
    },
    [store, reloadCommits, viewerType],
  );
}

/** The open project's location, "" while none is open. */
export function useProjectFolder(): string {
  return useAppSelector(selectCurrentFolder);
}
