import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
import { showMessage } from "../notify/notifications";
import { accountServiceAnswers, hasAccountService } from "./accountClient";
import { useAccountSessionState } from "./useAccountSession";

export const SIGN_IN_ROUTE = "/login";

/**
 * The sign-in gate of the main window. At every session value, while the
 * machine is online: no session sends the window to sign-in, a session on the
 * sign-in page sends it to the project list. Offline nothing moves. "Online"
 * also needs the account service to answer: a network without internet still
 * reports itself online, and its user must not be locked out, so an account
 * service that does not answer leaves the window where it is, with a notice.
 * Without an account service in this build there is no gate.
 */
export function useSessionWatch(): void {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const current = useAccountSessionState();
  const unreachableNoticeShown = useRef(false);
  const onSignIn = pathname === SIGN_IN_ROUTE;

  useEffect(() => {
    if (!hasAccountService()) {
      if (onSignIn) void navigate("/", { replace: true });
      return;
    }
    if (!current.known || !navigator.onLine) return;
    if (current.session) {
      if (onSignIn) void navigate("/", { replace: true });
      return;
    }
    if (onSignIn) return;
    let live = true;
    void accountServiceAnswers().then((answers) => {
      if (!live) return;
      if (answers) {
        void navigate(SIGN_IN_ROUTE, { replace: true });
      } else if (!unreachableNoticeShown.current) {
        unreachableNoticeShown.current = true;
        showMessage("error", t("The account service cannot be reached, working offline"));
      }
    });
    return () => {
      live = false;
    };
  }, [current, onSignIn, navigate, t]);
}
