import { startDraggingOwnWindow } from "../shell/windows";

/** Controls inside a drag region keep their clicks; elsewhere a press starts moving the window. */
const INTERACTIVE = "button, a, input, textarea, select, [role='menuitem'], [data-no-drag]";

/**
 * Makes every element marked `data-drag-region` move the frameless window
 * when pressed with the main button. Answers the function that stops it.
 */
export function installWindowDragging(): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    if (!event.target.closest("[data-drag-region]") || event.target.closest(INTERACTIVE)) return;
    startDraggingOwnWindow().catch((error) => console.error("window dragging failed", error));
  };
  document.addEventListener("mousedown", onMouseDown);
  return () => document.removeEventListener("mousedown", onMouseDown);
}
