/**
 * The one place where the page meets the native shell.
 *
 * Calls: `window.webkit.messageHandlers.tembrivol.postMessage({cmd, args})`
 * returns a promise (a script message handler with reply). The native side
 * resolves it with the JSON text of `{ok: value}` on success or `{err: text}`
 * on failure (an envelope given as an object is taken as it is); a
 * rejected postMessage counts as a failure of the channel itself.
 *
 * Events: the native side calls `window.__tembrivol_emit(event, payload)` in
 * each window an event is addressed to, with the payload already decoded.
 *
 * Window label: a start-up script sets `window.__tembrivol_window` to the
 * label of the window that loaded the page ("main", "mini", "entry", ...).
 *
 * Native services (windows, store files, global shortcuts, paths, events to
 * other windows) use the same channel with command names "plugin:<service>|<operation>".
 *
 * Every failed call rejects with a CommandFailure. Without the native side
 * (tests, a plain browser) its text is NO_BRIDGE; importing this module never
 * throws.
 */

import { CommandFailure } from "./commandFailure";

export interface NativeCall {
  cmd: string;
  args: Record<string, unknown>;
}

interface NativeMessageHandler {
  postMessage(message: NativeCall): Promise<unknown>;
}

export type EventHandler = (payload: unknown) => void;

declare global {
  interface Window {
    webkit?: { messageHandlers?: { tembrivol?: NativeMessageHandler } };
    __tembrivol_emit?: (event: string, payload: unknown) => void;
    __tembrivol_window?: string;
  }
}

export const NO_BRIDGE = "native bridge unavailable: the page is not running inside the Tembrivol shell";

function nativeHandler(): NativeMessageHandler | undefined {
  if (typeof window === "undefined") return undefined;
  return window.webkit?.messageHandlers?.tembrivol;
}

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Keys whose value is undefined are left out, so the native side sees them as absent. */
function withoutUndefined(args: Record<string, unknown>): Record<string, unknown> {
  const clean: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) clean[key] = value;
  }
  return clean;
}

/**
 * Sends one call and settles with its answer: resolves with the `ok` value
 * (null for none) and rejects with a CommandFailure carrying the `err` text.
 * A channel failure, or a reply of another shape (an `err` that is no text
 * too), rejects with a CommandFailure whose text says so.
 */
export async function callNative(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const handler = nativeHandler();
  if (!handler) throw new CommandFailure(cmd, NO_BRIDGE);
  let reply: unknown;
  try {
    reply = await handler.postMessage({ cmd, args: withoutUndefined(args) });
    if (typeof reply === "string") reply = JSON.parse(reply);
  } catch (error) {
    throw new CommandFailure(cmd, `native call ${cmd} failed: ${errorText(error)}`);
  }
  if (reply !== null && typeof reply === "object") {
    if ("err" in reply) {
      const failure = (reply as { err: unknown }).err;
      if (typeof failure === "string") throw new CommandFailure(cmd, failure);
    } else if ("ok" in reply) {
      return (reply as { ok: unknown }).ok ?? null;
    }
  }
  throw new CommandFailure(cmd, `native call ${cmd} answered an unexpected reply`);
}

const listeners = new Map<string, Set<EventHandler>>();

function deliver(event: string, payload: unknown): void {
  const handlers = listeners.get(event);
  if (!handlers) return;
  // A copy: a handler may stop listening while the event is delivered.
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`handler of event ${event} failed`, error);
    }
  }
}

/** Subscribes to an event delivered to this window; answers the function that unsubscribes. */
export function listenNative(event: string, handler: EventHandler): () => void {
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    listeners.set(event, handlers);
  }
  handlers.add(handler);
  return () => {
    handlers.delete(handler);
    if (handlers.size === 0 && listeners.get(event) === handlers) listeners.delete(event);
  };
}

/** The label of the window that shows this page, or undefined outside the shell. */
export function currentWindowLabel(): string | undefined {
  if (typeof window === "undefined") return undefined;
  const label = window.__tembrivol_window;
  return typeof label === "string" && label !== "" ? label : undefined;
}

if (typeof window !== "undefined") {
  window.__tembrivol_emit = deliver;
}
