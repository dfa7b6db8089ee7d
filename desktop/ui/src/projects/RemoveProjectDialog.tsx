import * as Dialog from "@radix-ui/react-dialog";
import { TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { reportFailure, showToast } from "../notify/notifications";
import { invokeCommand } from "../shell/commands";
import { AppEvent, emitToAll } from "../shell/events";
import { removeProject } from "./projectActions";
import { DialogCloseButton } from "../ui/DialogCloseButton";

interface RemoveProjectDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  projectId: string;
  title: string;
  description: string;
  confirmText: string;
  successText: string;
  /**
   * For a project listed as missing, whose dialog promises to leave its history alone: when the
   * folder is back by now, unlinking would delete that history, so the list is shown again instead.
   */
  onlyWhileMissing?: boolean;
}

/** Asks before unlinking a project; every window's list follows once it is gone. */
export function RemoveProjectDialog({
  open,
  onOpenChange,
  projectId,
  title,
  description,
  confirmText,
  successText,
  onlyWhileMissing,
}: RemoveProjectDialogProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const confirm = async () => {
    onOpenChange(false);
    await navigate("/");
    try {
      if (onlyWhileMissing && (await invokeCommand("get_project", { id: projectId })).location_existing) {
        console.error("the missing project's folder is back; it stays linked", projectId);
        await emitToAll(AppEvent.refreshProjects);
        return;
      }
      await removeProject(projectId);
      showToast({ title: successText });
      await emitToAll(AppEvent.refreshProjects);
    } catch (failure) {
      reportFailure(failure);
    }
  };
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog remove-project-dialog" aria-describedby={undefined}>
          <Dialog.Title className="dialog-title">{title}</Dialog.Title>
          <p className="dialog-description">
            <TriangleAlert className="warning-icon" size={16} />
            <span>{description}</span>
          </p>
          <div className="dialog-footer end">
            <Dialog.Close className="button">{t("Cancel")}</Dialog.Close>
            <button className="button primary danger" onClick={() => void confirm()}>
              {confirmText}
            </button>
          </div>
          {/* Last, so that opening the dialog focuses its first field rather than this. */}
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
