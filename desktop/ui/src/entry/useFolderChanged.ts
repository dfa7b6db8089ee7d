import { useCallback, useEffect, useState } from "react";
import { callNative, listenNative } from "../shell/bridge";
import { invokeCommand } from "../shell/commands";

const WATCH_EVENT = "tembrivol://watch";
const WATCH_DELAY_MS = 2000;

/**
 * Whether a folder has changes not yet committed: asked when the folder
 * changes and again after every quiet spell of changes below it.
 */
export function useFolderChanged(folder: string | undefined): boolean {
  const [changed, setChanged] = useState(false);

  const check = useCallback(async (): Promise<boolean> => {
    if (!folder) return false;
    try {
      const [flag] = await invokeCommand<[boolean, Record<string, string>]>("need_commit", { directory: folder });
      return flag === true;
    } catch (error) {
      console.error("Error checking if need commit", error);
      return false;
    }
  }, [folder]);

  useEffect(() => {
    let live = true;
    setChanged(false);
    if (!folder) return;
    const update = () => void check().then((flag) => live && setChanged(flag));
    update();
    let watchId: unknown = null;
    const stop = listenNative(WATCH_EVENT, (payload) => {
      if ((payload as { id?: unknown } | null)?.id === watchId) update();
    });
    callNative("plugin:watch|watch", { path: folder, recursive: true, delayMs: WATCH_DELAY_MS }).then(
      (id) => {
        if (live) watchId = id;
        else void callNative("plugin:watch|unwatch", { id }).catch(() => undefined);
      },
      (error) => console.error("watching the folder failed", error),
    );
    return () => {
      live = false;
      stop();
      if (watchId !== null) void callNative("plugin:watch|unwatch", { id: watchId }).catch(() => undefined);
    };
  }, [folder, check]);

  return changed;
}
