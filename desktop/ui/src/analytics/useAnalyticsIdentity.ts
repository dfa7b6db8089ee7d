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
  const user = session?.user;
  useEffect(() => {
    if (!user || !appType) return;
    identifyUser(user.id, {
      email: user.email ?? "",
      mobile: user.phone ?? "",
      user_id: user.id,
      created_at: user.created_at ?? "",
      app_type: appType,
    });
    registerEventProperties({ app_type: appType });
    console.info("user session", { user_id: user.id, app_type: appType });
  }, [user?.id, user?.email, user?.phone, user?.created_at, appType]); // eslint-disable-line react-hooks/exhaustive-deps
}
