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

/**
 * The session of the signed-in account. The account client comes with the
 * sign-in page; until then nobody is signed in.
 */
export function useAccountSession(): AccountSession | null {
  return null;
}
