import { useEffect, type RefObject } from "react";
import { setOwnDrawnRegion, type WindowRect } from "../shell/windows";

function boxOf(element: Element): WindowRect {
  const box = element.getBoundingClientRect();
  const x = Math.floor(box.left);
  const y = Math.floor(box.top);
  return { x, y, width: Math.ceil(box.right) - x, height: Math.ceil(box.bottom) - y };
}

/**
 * Keeps the shell told which part of this transparent window the element
 * draws, so that clicks beside it reach the windows below instead of an
 * invisible page.
 */
export function useDrawnRegion(ref: RefObject<Element | null>): void {
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let reported = "";
    const report = () => {
      const rect = boxOf(element);
      const key = JSON.stringify(rect);
      if (key === reported) return;
      reported = key;
      setOwnDrawnRegion([rect]).catch((error) => console.error("telling the drawn region failed", error));
    };
    const observer = new ResizeObserver(report);
    observer.observe(element);
    window.addEventListener("resize", report);
    report();
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", report);
    };
  }, [ref]);
}
