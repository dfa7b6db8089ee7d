import { callNative, currentWindowLabel, listenNative } from "./bridge";

/** Window operations of the shell. Every operation names its window by label. */

export const CLOSE_REQUESTED_EVENT = "tembrivol://close-requested";

export async function windowLabels(): Promise<string[]> {
  const labels = await callNative("plugin:window|list");
  return Array.isArray(labels) ? labels.filter((label): label is string => typeof label === "string") : [];
}

export async function windowExists(label: string): Promise<boolean> {
  return (await windowLabels()).includes(label);
}

export async function closeWindow(label: string): Promise<void> {
  await callNative("plugin:window|close", { label });
}

export async function focusWindow(label: string): Promise<void> {
  await callNative("plugin:window|set_focus", { label });
}

function ownLabel(): string {
  const label = currentWindowLabel();
  if (!label) throw "this page has no window label";
  return label;
}

export async function minimizeOwnWindow(): Promise<void> {
  await callNative("plugin:window|minimize", { label: ownLabel() });
}

export async function isOwnWindowMaximized(): Promise<boolean> {
  return (await callNative("plugin:window|is_maximized", { label: ownLabel() })) === true;
}

export async function setOwnWindowMaximized(maximized: boolean): Promise<void> {
  await callNative(maximized ? "plugin:window|maximize" : "plugin:window|unmaximize", { label: ownLabel() });
}

/** Lets the window manager move the window with the pointer, from a press in a drag region. */
export async function startDraggingOwnWindow(): Promise<void> {
  await callNative("plugin:window|start_dragging", { label: ownLabel() });
}

/**
 * Takes over the close request of this window: while a handler is installed a
 * close request does not close the window, the handler runs instead. Answers
 * the function that gives the close request back to the window.
 */
export function takeOverCloseRequest(handler: () => void): () => void {
  const stopListening = listenNative(CLOSE_REQUESTED_EVENT, handler);
  const label = currentWindowLabel();
  const setIntercepted = (intercepted: boolean) =>
    callNative("plugin:window|set_close_intercepted", { label, intercepted }).catch((error) =>
      console.error("close request hand-over failed", error),
    );
  void setIntercepted(true);
  return () => {
    stopListening();
    void setIntercepted(false);
  };
}

export const FOCUS_LOST_EVENT = "tembrivol://focus-lost";

export async function isWindowVisible(label: string): Promise<boolean> {
  return (await callNative("plugin:window|is_visible", { label })) === true;
}

export async function setOwnWindowAlwaysOnTop(alwaysOnTop: boolean): Promise<void> {
  await callNative("plugin:window|set_always_on_top", { label: ownLabel(), alwaysOnTop });
}

export interface WindowPosition {
  x: number;
  y: number;
}

/** Where this window's outer frame lies on the screen. */
export async function ownWindowPosition(): Promise<WindowPosition> {
  return (await callNative("plugin:window|outer_position", { label: ownLabel() })) as WindowPosition;
}

export interface WindowRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Tells the shell which parts of this transparent window the page draws:
 * clicks elsewhere reach what lies below the window.
 */
export async function setOwnDrawnRegion(rects: WindowRect[]): Promise<void> {
  await callNative("plugin:window|set_drawn_region", { label: ownLabel(), rects });
}
