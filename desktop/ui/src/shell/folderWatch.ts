import { callNative, listenNative } from "./bridge";

/** The shell's recursive folder watch; each quiet spell after changes reaches the watching window. */

export const WATCH_EVENT = "tembrivol://watch";

/**
 * Watches a folder and everything below it; `onChange` runs once the folder
 * has been quiet for `delayMs` after changes. Answers the function that ends
 * the watch, which may be called before the shell has answered.
 */
export function watchFolder(path: string, onChange: () => void, delayMs = 2000): () => void {
  let watchId: unknown = null;
  let ended = false;
  const stopListening = listenNative(WATCH_EVENT, (payload) => {
    if (watchId !== null && (payload as { id?: unknown } | null)?.id === watchId) onChange();
  });
  callNative("plugin:watch|watch", { path, recursive: true, delayMs }).then(
    (id) => {
      if (ended) void callNative("plugin:watch|unwatch", { id }).catch(() => {});
      else watchId = id;
    },
    (error) => console.error("watching the folder failed", path, error),
  );
  return () => {
    ended = true;
    stopListening();
    if (watchId !== null) void callNative("plugin:watch|unwatch", { id: watchId }).catch(() => {});
  };
}
