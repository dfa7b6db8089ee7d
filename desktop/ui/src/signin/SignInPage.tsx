import { X } from "lucide-react";
import type { SupabaseClient } from "@supabase/supabase-js";
import { useEffect, useState } from "react";
import { accountClient } from "../account/accountClient";
import { useSessionWatch } from "../account/useSessionWatch";
import { captureUsageEvent } from "../analytics/usageEvents";
import { setSetting } from "../settings/settings";
import { useSetting } from "../settings/useSetting";
import { invokeCommand } from "../shell/commands";
import { resourceExists } from "../shell/paths";
import { followsWindowsRules } from "../shell/platform";
import { takeOverCloseRequest } from "../shell/windows";
import { EmailSignIn } from "./EmailSignIn";
import { PhoneSignIn } from "./PhoneSignIn";

const APP_TYPE_RESET_KEY = "appTypeReseted";

/**
 * Once per page life the edition is set again from the installed resources,
 * so that the sign-in form always matches the edition the user installed.
 */
async function resetAppTypeOnce(): Promise<void> {
  if (sessionStorage.getItem(APP_TYPE_RESET_KEY)) return;
  sessionStorage.setItem(APP_TYPE_RESET_KEY, "true");
  const chinese = await resourceExists("resources/zh-CN.json");
  await setSetting("app_type", chinese ? "China" : "Global");
}

function quit(): void {
  invokeCommand("quit_app").catch((error) => console.error("quit_app failed", error));
}

/** The sign-in page of the main window, at "/login". */
export function SignInPage() {
  useSessionWatch();
  const appType = useSetting("app_type");
  const [account, setAccount] = useState<SupabaseClient | null>(null);

  useEffect(() => {
    void accountClient().then(setAccount);
    document.documentElement.classList.add("transparent-page");
    resetAppTypeOnce().catch((error) => console.error("setting the edition failed", error));
    captureUsageEvent("pageview_login");
    const giveBack = takeOverCloseRequest(quit);
    return () => {
      giveBack();
      document.documentElement.classList.remove("transparent-page");
    };
  }, []);

  if (!account) return null;
  return (
    <div className="sign-in-page" data-drag-region>
      {followsWindowsRules() && (
        <button className="icon-button frame-button close sign-in-close" aria-label="close" onClick={quit}>
          <X size={16} />
        </button>
      )}
      <div className="sign-in-card">
        {appType === "China" && <PhoneSignIn account={account} />}
        {appType === "Global" && <EmailSignIn account={account} />}
      </div>
    </div>
  );
}
