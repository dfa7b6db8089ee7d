import { useEffect, useState, type RefObject } from "react";

/** How often the layout follows a window being resized. */
export const RESIZE_INTERVAL_MS = 500;

/**
 * The container's height less 20 pixels, the least height of the drawing.
 * Follows window resizes at most every 500 ms, and not while the window is
 * minimised (hidden), when its height means nothing.
 */
export function useMinHeight(container: RefObject<HTMLElement | null>): number {
  const [minHeight, setMinHeight] = useState(0);
  useEffect(() => {
    const measure = () => {
      if (document.visibilityState === "hidden" || !container.current) return;
      setMinHeight(Math.max(0, container.current.clientHeight - 20));
    };
    measure();
    let timer: ReturnType<typeof setTimeout> | null = null;
    let lastRun = 0;
    const onResize = () => {
      if (timer) return;
      const wait = Math.max(0, lastRun + RESIZE_INTERVAL_MS - Date.now());
      timer = setTimeout(() => {
        timer = null;
        lastRun = Date.now();
        measure();
      }, wait);
    };
    window.addEventListener("resize", onResize);
    document.addEventListener("visibilitychange", onResize);
    return () => {
      window.removeEventListener("resize", onResize);
      document.removeEventListener("visibilitychange", onResize);
      if (timer) clearTimeout(timer);
    };
  }, [container]);
  return minHeight;
}
