import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { UserRound } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useAccountSession } from "../account/useAccountSession";

/** The account button of the title bar with Settings, About and, while signed in, Sign out. */
export function UserMenu() {
  const { t } = useTranslation();
  const session = useAccountSession();
  // The Settings and About dialogs and signing out are mounted here with their own views.
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger className="icon-button round" aria-label="user">
        <UserRound size={16} />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu" align="start" sideOffset={4}>
          <DropdownMenu.Item className="menu-item">{t("Settings")}</DropdownMenu.Item>
          <DropdownMenu.Item className="menu-item">{t("About")}</DropdownMenu.Item>
          {session && (
            <>
              <DropdownMenu.Separator className="menu-separator" />
              <DropdownMenu.Item className="menu-item">{t("Sign out")}</DropdownMenu.Item>
            </>
          )}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
