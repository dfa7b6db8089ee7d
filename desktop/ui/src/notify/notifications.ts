/**
 * Notices to the user. A message is one line near the top of the window
 * (success or error); a toast is a card at the window's edge with a title and
 * an optional description, and a new toast replaces the one shown.
 */

import { CommandFailure } from "../shell/commandFailure";

export const MESSAGE_DURATION_MS = 3000;
export const TOAST_DURATION_MS = 5000;

export type MessageKind = "success" | "error";

export interface Message {
  id: number;
  kind: MessageKind;
  text: string;
  durationMs: number;
  showIcon: boolean;
}

export interface Toast {
  id: number;
  title: string;
  description?: string;
  destructive: boolean;
  durationMs: number;
}

export interface Notifications {
  messages: Message[];
  toast: Toast | null;
}

let current: Notifications = { messages: [], toast: null };
let nextId = 1;
const subscribers = new Set<() => void>();

function update(next: Notifications): void {
  current = next;
  for (const subscriber of subscribers) subscriber();
}

export function subscribeNotifications(subscriber: () => void): () => void {
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

export function currentNotifications(): Notifications {
  return current;
}

export function showMessage(kind: MessageKind, text: string, options: { durationMs?: number; showIcon?: boolean } = {}): void {
  const message: Message = {
    id: nextId++,
    kind,
    text,
    durationMs: options.durationMs ?? MESSAGE_DURATION_MS,
    showIcon: options.showIcon ?? true,
  };
  update({ ...current, messages: [...current.messages, message] });
}

export function dismissMessage(id: number): void {
  update({ ...current, messages: current.messages.filter((message) => message.id !== id) });
}

export function showToast(toast: { title: string; description?: string; destructive?: boolean; durationMs?: number }): void {
  update({
    ...current,
    toast: {
      id: nextId++,
      title: toast.title,
      description: toast.description,
      destructive: toast.destructive ?? false,
      durationMs: toast.durationMs ?? TOAST_DURATION_MS,
    },
  });
}

export function dismissToast(id: number): void {
  if (current.toast?.id === id) update({ ...current, toast: null });
}

/** A failed call, or a failure given as a text, reaches the user; anything else goes to the console. */
export function reportFailure(failure: unknown): void {
  if (failure instanceof CommandFailure) showMessage("error", failure.text);
  else if (typeof failure === "string") showMessage("error", failure);
  else console.error(failure);
}
