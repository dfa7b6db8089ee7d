import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { followsWindowsRules } from "../shell/platform";
import { zoomedScale } from "./zoomStep";

const isTextField = (target: EventTarget | null) => target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;

/** How far the pointer must move before a press counts as a drag, not a click. */
const DRAG_THRESHOLD = 3;

/**
 * Zoom with the wheel while Ctrl or Command is held (or during a pinch) and
 * scrolling by dragging the drawing when it is larger than the container.
 * Without the modifier the wheel scrolls the container as usual. A drag does
 * not end in a click, so it does not clear the selection.
 */
export function useGraphGestures(container: RefObject<HTMLElement | null>) {
  const [scale, setScale] = useState(1);
  const [dragging, setDragging] = useState(false);
  const scaleRef = useRef(scale);
  useLayoutEffect(() => {
    scaleRef.current = scale;
  });

  useEffect(() => {
    const element = container.current;
    if (!element) return;
    let ctrlKeyDown = false;
    const keys = (event: KeyboardEvent) => {
      ctrlKeyDown = event.ctrlKey;
    };
    // Wheel events come faster than frames: the scale is drawn once a frame.
    let pendingFrame: number | null = null;
    const wheel = (event: WheelEvent) => {
      const next = zoomedScale(scaleRef.current, event, ctrlKeyDown, followsWindowsRules());
      if (next === null) return;
      event.preventDefault();
      scaleRef.current = next;
      pendingFrame ??= requestAnimationFrame(() => {
        pendingFrame = null;
        setScale(scaleRef.current);
      });
    };

    let drag: { x: number; y: number; left: number; top: number; moved: boolean } | null = null;
    const press = (event: MouseEvent) => {
      if (event.button !== 0 || isTextField(event.target)) return;
      const larger = element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight;
      if (!larger) return;
      drag = { x: event.clientX, y: event.clientY, left: element.scrollLeft, top: element.scrollTop, moved: false };
    };
    const move = (event: MouseEvent) => {
      if (!drag || isTextField(event.target)) return;
      const dx = event.clientX - drag.x;
      const dy = event.clientY - drag.y;
      if (!drag.moved && Math.abs(dx) + Math.abs(dy) < DRAG_THRESHOLD) return;
      if (!drag.moved) {
        drag.moved = true;
        setDragging(true);
      }
      element.scrollLeft = drag.left - dx;
      element.scrollTop = drag.top - dy;
    };
    const release = () => {
      if (drag?.moved) {
        // The click that ends a drag is no click on the drawing.
        const swallow = (event: MouseEvent) => event.stopPropagation();
        window.addEventListener("click", swallow, { capture: true, once: true });
        setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
        setDragging(false);
      }
      drag = null;
    };
    element.addEventListener("wheel", wheel, { passive: false });
    element.addEventListener("mousedown", press);
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", release);
    window.addEventListener("keydown", keys);
    window.addEventListener("keyup", keys);
    return () => {
      if (pendingFrame !== null) cancelAnimationFrame(pendingFrame);
      element.removeEventListener("wheel", wheel);
      element.removeEventListener("mousedown", press);
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", release);
      window.removeEventListener("keydown", keys);
      window.removeEventListener("keyup", keys);
    };
  }, [container]);

  return { scale, dragging };
}
