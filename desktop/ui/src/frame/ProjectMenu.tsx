import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Settings } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { RemoveProjectDialog } from "../projects/RemoveProjectDialog";
import { RenameProjectDialog } from "../projects/RenameProjectDialog";
import { useAppSelector } from "../state/store";
import { useProjectPageId } from "./useProjectPageMatch";
import { selectCurrentProject } from "../state/projectSlice";

/** The open project's menu: rename it, or delete it with its history. */
export function ProjectMenu() {
  const { t } = useTranslation();
  const projectId = useProjectPageId();
  const project = useAppSelector(selectCurrentProject);
  const [dialog, setDialog] = useState<"rename" | "remove" | null>(null);
  if (!projectId) return null;
  const close = (open: boolean) => {
    if (!open) setDialog(null);
  };
  return (
    <>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger className="icon-button" aria-label="project">
          <Settings size={16} />
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content className="menu" align="start" sideOffset={4}>
            <DropdownMenu.Item className="menu-item" disabled={!project} onSelect={() => setDialog("rename")}>
              {t("Rename Project")}
            </DropdownMenu.Item>
            <DropdownMenu.Separator className="menu-separator" />
            <DropdownMenu.Item className="menu-item danger" onSelect={() => setDialog("remove")}>
              {t("Delete Project")}
            </DropdownMenu.Item>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      {project && <RenameProjectDialog open={dialog === "rename"} onOpenChange={close} project={project} />}
      <RemoveProjectDialog
        open={dialog === "remove"}
        onOpenChange={close}
        projectId={projectId}
        title={t("Confirm remove？")}
        description={t("The folder will not be removed, but commits will be cleared.")}
        confirmText={t("Confirm")}
        successText={t("Delete project successful")}
      />
    </>
  );
}
