import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { invokeCommand } from "../shell/commands";
import { watchFolder } from "../shell/folderWatch";
import type { RecordsMap } from "./groupChanges";

/** How long the folder must be quiet after a change before its state is read again. */
export const WATCH_DEBOUNCE_MS = 2000;

/**
 * Whether a folder has changes not yet committed, and which. Follows the
 * folder through the shell's recursive watch; `checkNeedCommit` reads the
 * state again at once (after a commit, a switch...).
 *
 *   const { needCommit, recordsMap, checkNeedCommit } = useTrackChanges(project?.location);
 */
export function useTrackChanges(folder: string | undefined) {
  const [needCommit, setNeedCommit] = useState(false);
  const [recordsMap, setRecordsMap] = useState<RecordsMap>({});
  // Answers for a folder the view has left behind are dropped.
  const currentFolder = useRef(folder);
  useLayoutEffect(() => {
    currentFolder.current = folder;
  });

  const checkNeedCommit = useCallback(async () => {
    if (!folder) return;
    try {
      const [changed, records] = await invokeCommand("need_commit", { directory: folder });
      if (currentFolder.current !== folder) return;
      setNeedCommit(changed === true);
      setRecordsMap(records ?? {});
    } catch (error) {
      if (currentFolder.current !== folder) return;
      setNeedCommit(false);
      console.error("Error checking if need commit", error);
    }
  }, [folder]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a new folder starts from "no changes" until its first answer arrives
    setNeedCommit(false);
    setRecordsMap({});
    void checkNeedCommit();
    if (!folder) return;
    return watchFolder(folder, () => void checkNeedCommit(), WATCH_DEBOUNCE_MS);
  }, [folder, checkNeedCommit]);

  return { needCommit, recordsMap, checkNeedCommit };
}
