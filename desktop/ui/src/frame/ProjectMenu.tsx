import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Settings } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useProjectPageId } from "./useProjectPageMatch";

/** The open project's menu: rename and delete (their dialogs come with the project list's). */
export function ProjectMenu() {
  const { t } = useTranslation();
  if (!useProjectPageId()) return null;
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger className="icon-button" aria-label="project">
        <Settings size={16} />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu" align="start" sideOffset={4}>
          <DropdownMenu.Item className="menu-item">{t("Rename Project")}</DropdownMenu.Item>
          <DropdownMenu.Separator className="menu-separator" />
          <DropdownMenu.Item className="menu-item danger">{t("Delete Project")}</DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
