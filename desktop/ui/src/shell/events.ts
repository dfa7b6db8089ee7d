import { callNative, listenNative, type EventHandler } from "./bridge";

/** Names of the events between the windows and the native side. */
export const AppEvent = {
  windowShown: "on_window_show",
  changeRouter: "change_router",
  setupArgsChanged: "on_setup_args_change",
  singleInstance: "single-instance",
  refreshProjects: "refresh_projects",
  settingsUpdated: "on_settings_updated",
  createProject: "create_project",
  createCommit: "create_commit",
  reregisterShortcuts: "reregister_shortcuts",
} as const;

export type AppEventName = (typeof AppEvent)[keyof typeof AppEvent];

/** Sends an event to every window, this one included. */
export async function emitToAll(event: AppEventName, payload: unknown = null): Promise<void> {
  await callNative("plugin:event|emit", { event, payload: payload ?? null });
}

/**
 * Listens to an event that reaches this window, whether it was addressed to
 * this window alone or to all of them. Answers the function that stops listening.
 */
export function listenEvent(event: AppEventName, handler: EventHandler): () => void {
  return listenNative(event, handler);
}
