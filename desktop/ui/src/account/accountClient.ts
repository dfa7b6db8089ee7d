import type { SupabaseClient } from "@supabase/supabase-js";
import { hostedServices } from "./hostedServices";

/**
 * How long the account service may take to answer before it counts as
 * unreachable. A machine on a network without internet reports itself online;
 * without this limit it would wait at the sign-in page for good.
 */
export const ACCOUNT_SERVICE_TIMEOUT_MS = 5000;

/** Fetch that gives up after the time limit, so every request of the client ends. */
function fetchWithTimeLimit(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const limit = AbortSignal.timeout(ACCOUNT_SERVICE_TIMEOUT_MS);
  const signal = init?.signal ? AbortSignal.any([init.signal, limit]) : limit;
  return fetch(input, { ...init, signal });
}

let client: Promise<SupabaseClient | null> | undefined;

/** Whether this build signs users in at all. */
export function hasAccountService(): boolean {
  return hostedServices().account !== null;
}

/**
 * The window's one account client, or null when this build has no account
 * service. The session lives in the page's local storage, so it survives a
 * restart and every window of the application sees the same one. The client
 * library is loaded at the first use, so windows and builds without sign-in
 * never load it.
 */
export function accountClient(): Promise<SupabaseClient | null> {
  client ??= (async () => {
    const settings = hostedServices().account;
    if (!settings) return null;
    const { createClient } = await import("@supabase/supabase-js");
    return createClient(settings.url, settings.key, {
      auth: { persistSession: true, autoRefreshToken: true, detectSessionInUrl: false },
      global: { fetch: fetchWithTimeLimit },
    });
  })();
  return client;
}

/**
 * Whether the account service answers within the time limit. Asking who the
 * public key belongs to needs no session and changes nothing; any answer, even
 * a refusal, shows the service is there.
 */
export async function accountServiceAnswers(): Promise<boolean> {
  const settings = hostedServices().account;
  const account = await accountClient();
  if (!settings || !account) return false;
  try {
    const { isAuthRetryableFetchError } = await import("@supabase/supabase-js");
    const { error } = await account.auth.getUser(settings.key);
    return !(error && isAuthRetryableFetchError(error));
  } catch {
    return false;
  }
}

/** Ends the session of this installation only; other devices stay signed in. */
export async function signOutHere(): Promise<void> {
  const account = await accountClient();
  if (!account) return;
  const { error } = await account.auth.signOut({ scope: "local" });
  if (error) throw error.message;
}

/** Forgets the window's client, for tests that change the services. */
export function resetAccountClientForTests(): void {
  client = undefined;
}
