import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { UserRound } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { AboutDialog } from "../about/AboutDialog";
import { signOutHere } from "../account/accountClient";
import { useAccountSession } from "../account/useAccountSession";
import { useAnalyticsIdentity } from "../analytics/useAnalyticsIdentity";
import { reportFailure } from "../notify/notifications";
import { SettingsDialog } from "../settings/SettingsDialog";

/** The account button of the title bar with Settings, About and, while signed in, Sign out. */
export function UserMenu() {
  const { t } = useTranslation();
  const session = useAccountSession();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  useAnalyticsIdentity(session);
  const signOut = () => signOutHere().catch(reportFailure);
  return (
    <>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger className="icon-button round" aria-label="user">
          <UserRound size={16} />
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content className="menu" align="start" sideOffset={4}>
            <DropdownMenu.Item className="menu-item" onSelect={() => setSettingsOpen(true)}>
              {t("Settings")}
            </DropdownMenu.Item>
            <DropdownMenu.Item className="menu-item" onSelect={() => setAboutOpen(true)}>
              {t("About")}
            </DropdownMenu.Item>
            {session && (
              <>
                <DropdownMenu.Separator className="menu-separator" />
                <DropdownMenu.Item className="menu-item" onSelect={() => void signOut()}>
                  {t("Sign out")}
                </DropdownMenu.Item>
              </>
            )}
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      <SettingsDialog open={settingsOpen} onOpenChange={setSettingsOpen} />
      <AboutDialog open={aboutOpen} onOpenChange={setAboutOpen} />
    </>
  );
}
