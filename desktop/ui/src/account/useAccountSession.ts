import type { Session } from "@supabase/supabase-js";
import { useSyncExternalStore } from "react";
import { accountClient } from "./accountClient";

/** What the interface needs of a signed-in account's session. */
export interface AccountSession {
  user: {
    id: string;
    email?: string;
    phone?: string;
    created_at?: string;
    phone_confirmed_at?: string;
  };
}

/** The session as the window knows it: not yet read, or read (and then absent or present). */
export type SessionState = { known: false } | { known: true; session: AccountSession | null };

function accountSessionOf(session: Session | null): AccountSession | null {
  if (!session) return null;
  const { id, email, phone, created_at, phone_confirmed_at } = session.user;
  return { user: { id, email, phone, created_at, phone_confirmed_at } };
}

let state: SessionState = { known: false };
const subscribers = new Set<() => void>();
let following = false;

/**
 * Follows the account client's session from the first subscriber on: the
 * stored session when the client starts, then every change, whichever window
 * made it.
 */
function follow(): void {
  if (following) return;
  following = true;
  void accountClient().then((account) =>
    account?.auth.onAuthStateChange((_event, session) => {
      const next = accountSessionOf(session);
      if (state.known && sameSession(state.session, next)) return;
      state = { known: true, session: next };
      for (const subscriber of subscribers) subscriber();
    }),
  );
}

function sameSession(a: AccountSession | null, b: AccountSession | null): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

function subscribe(subscriber: () => void): () => void {
  subscribers.add(subscriber);
  follow();
  return () => subscribers.delete(subscriber);
}

const snapshot = () => state;

/** The session state of this window; `known` stays false in a build without an account service. */
export function useAccountSessionState(): SessionState {
  return useSyncExternalStore(subscribe, snapshot);
}

/** The session of the signed-in account, or null while nobody is signed in (or it is not known yet). */
export function useAccountSession(): AccountSession | null {
  const current = useAccountSessionState();
  return current.known ? current.session : null;
}

/** Forgets what the window knew, for tests that change the account service. */
export function resetAccountSessionForTests(): void {
  state = { known: false };
  following = false;
  subscribers.clear();
}
