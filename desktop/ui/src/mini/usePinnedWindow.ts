import { useEffect, useState } from "react";
import { switchToMini } from "../modes/windowModes";
import { listenNative } from "../shell/bridge";
import { FOCUS_LOST_EVENT, ownWindowPosition, setOwnWindowAlwaysOnTop, windowExists } from "../shell/windows";

/** How long after the focus is lost the window's position is read again. */
export const DRAG_CHECK_DELAY_MS = 200;
/** How long after that an unmoved, unpinned window gives way to the entry strip. */
export const COLLAPSE_DELAY_MS = 500;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Loss of the focus while the window was not being dragged: its position,
 * read twice 200 ms apart, did not change.
 */
async function focusLeftWithoutDragging(): Promise<boolean> {
  const before = await ownWindowPosition();
  await sleep(DRAG_CHECK_DELAY_MS);
  const after = await ownWindowPosition();
  return before.x === after.x && before.y === after.y;
}

/**
 * The mini window's pin: while pinned the window stays on top of others;
 * while unpinned, clicking elsewhere (not dragging it) hands over to the
 * entry strip, unless the main window is open.
 */
export function usePinnedWindow(): [boolean, () => void] {
  const [pinned, setPinned] = useState(true);

  useEffect(() => {
    setOwnWindowAlwaysOnTop(pinned).catch((error) => console.error("keeping the window on top failed", error));
    if (pinned) return;
    let live = true;
    const stop = listenNative(FOCUS_LOST_EVENT, () => {
      void (async () => {
        try {
          if (!(await focusLeftWithoutDragging())) return;
          await sleep(COLLAPSE_DELAY_MS);
          if (live && !(await windowExists("main"))) await switchToMini(false);
        } catch (error) {
          console.error("hiding the unpinned window failed", error);
        }
      })();
    });
    return () => {
      live = false;
      stop();
    };
  }, [pinned]);

  return [pinned, () => setPinned((was) => !was)];
}
