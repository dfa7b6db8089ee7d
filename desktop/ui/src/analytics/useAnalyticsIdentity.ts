import { useEffect } from "react";
import type { AccountSession } from "../account/useAccountSession";
import { useSetting } from "../settings/useSetting";
import { identifyUser, registerEventProperties } from "./usageEvents";

/**
 * While a user is signed in, later events of this window name that user and
 * carry the edition ("app_type"), registered again whenever it changes. The
 * console line names the user by id only: e-mail addresses and phone numbers
 * never reach a console or a log.
 */
export function useAnalyticsIdentity(session: AccountSession | null): void {
  const appType = useSetting("app_type");
  // The session object is new at every change; the user's fields decide whether to identify again.
  const { id, email, phone, created_at } = session?.user ?? {};
  useEffect(() => {
    if (!id || !appType) return;
    identifyUser(id, { email: email ?? "", mobile: phone ?? "", user_id: id, created_at: created_at ?? "", app_type: appType });
    registerEventProperties({ app_type: appType });
    console.info("user session", { user_id: id, app_type: appType });
  }, [id, email, phone, created_at, appType]);
}
