import { callNative, listenNative } from "./bridge";

/** Global shortcuts of the application, pressed while any program has the focus. */

export const SHORTCUT_PRESSED_EVENT = "tembrivol://global-shortcut";

const handlers = new Map<string, () => void>();

listenNative(SHORTCUT_PRESSED_EVENT, (payload) => {
  const accelerator = (payload as { accelerator?: unknown } | null)?.accelerator;
  if (typeof accelerator === "string") handlers.get(accelerator)?.();
});

export async function registerGlobalShortcut(accelerator: string, handler: () => void): Promise<void> {
  await callNative("plugin:global-shortcut|register", { accelerator });
  handlers.set(accelerator, handler);
}

export async function unregisterAllGlobalShortcuts(): Promise<void> {
  handlers.clear();
  await callNative("plugin:global-shortcut|unregister_all");
}
