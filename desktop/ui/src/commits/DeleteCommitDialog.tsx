import * as Dialog from "@radix-ui/react-dialog";
import { TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { Commit } from "../records/records";
import { selectActiveCommit, selectCurrentProject } from "../state/projectSlice";
import { useAppStore } from "../state/store";
import { DialogCloseButton } from "../ui/DialogCloseButton";
import { deleteCommit, type ProjectViewerType } from "./commitActions";
import { useCommitReloads } from "./useCommitActions";

interface DeleteCommitDialogProps {
  commit: Commit;
  viewerType: ProjectViewerType;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/**
 * Asks before deleting a commit of the open project; either button closes it.
 * Offer it only where `canDeleteCommit` allows.
 *
 *   <DeleteCommitDialog commit={commit} viewerType="timeline" open={open} onOpenChange={setOpen} />
 */
export function DeleteCommitDialog({ commit, viewerType, open, onOpenChange }: DeleteCommitDialogProps) {
  const { t } = useTranslation();
  const store = useAppStore();
  const { reloadCommits, reloadActiveCommit } = useCommitReloads();
  const confirm = async () => {
    onOpenChange(false);
    const state = store.getState();
    const currentProject = selectCurrentProject(state);
    const activeCommit = selectActiveCommit(state);
    if (!currentProject) return;
    const deleted = await deleteCommit({ directory: currentProject.location, commitHash: commit.hash, activeCommit, viewerType });
    if (deleted) await Promise.all([reloadCommits(), reloadActiveCommit()]);
  };
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog delete-commit-dialog" aria-describedby={undefined} onClick={(event) => event.stopPropagation()}>
          <Dialog.Title className="dialog-title">{t("Confirm delete commit?")}</Dialog.Title>
          <p className="dialog-description">
            <TriangleAlert className="warning-icon" size={16} />
            <span>{t("Commit will be deleted permanently. Continue?")}</span>
          </p>
          <div className="dialog-footer end">
            <Dialog.Close className="button">{t("Cancel")}</Dialog.Close>
            <button className="button primary danger" onClick={() => void confirm()}>
              {t("Confirm")}
            </button>
          </div>
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
