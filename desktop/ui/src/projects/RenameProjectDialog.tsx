import * as Dialog from "@radix-ui/react-dialog";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { reportFailure, showMessage, showToast } from "../notify/notifications";
import type { Project } from "../records/records";
import { selectSortInfo, updateProjects } from "../state/projectListSlice";
import { resetData, setCurrentProject } from "../state/projectSlice";
import { useAppDispatch, useAppSelector } from "../state/store";
import { renameProject } from "./projectActions";
import { renameFailureText } from "./projectFolder";
import { folderNameProblem, projectNameProblem } from "./projectPathCheck";
import { systemPaths } from "./projectPaths";
import { ProjectNameField } from "./ProjectNameField";
import { ReadOnlyPath } from "./ReadOnlyPath";
import { SyncFolderNameBox } from "./SyncFolderNameBox";
import { useSyncFolderName } from "./syncFolderName";
import { DialogCloseButton } from "../ui/DialogCloseButton";

interface RenameProjectDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  project: Project;
}

function RenameProjectForm({ project, close }: { project: Project; close: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const dispatch = useAppDispatch();
  const sortInfo = useAppSelector(selectSortInfo);
  const paths = systemPaths();
  const [name, setName] = useState(project.name);
  const [sync, setSync] = useSyncFolderName();
  const [busy, setBusy] = useState(false);
  const shownPath = sync ? paths.join(paths.dirname(project.location), name) : project.location;

  const confirm = async () => {
    if (busy) return;
    const problem = sync ? folderNameProblem(name.trim()) : projectNameProblem(name);
    if (problem) return showMessage("error", t(problem));
    setBusy(true);
    await navigate("/");
    // The page may stay mounted through both navigations, so the project is read again here.
    const reopen = async (id: string) => {
      dispatch(resetData());
      await navigate(`/project/${id}`);
      void dispatch(setCurrentProject(id));
    };
    try {
      const id = await renameProject(project.id, name.trim(), sync);
      await reopen(id);
      void dispatch(updateProjects(sortInfo));
      showToast({ title: t("Project renamed succeessfully") });
    } catch (failure) {
      await reopen(project.id);
      reportFailure(renameFailureText(failure, t));
    } finally {
      setBusy(false);
      close();
    }
  };

  return (
    <form
      className="dialog-form"
      onSubmit={(event) => {
        event.preventDefault();
        void confirm();
      }}
    >
      <ProjectNameField value={name} onChange={setName} />
      <div className="form-row">
        <span className="form-label">{t("Project Path")}</span>
        <span className="form-field">
          <ReadOnlyPath path={shownPath} label={t("Project Path")} />
        </span>
      </div>
      <SyncFolderNameBox checked={sync} onChange={setSync} />
      <div className="dialog-footer end">
        <button type="submit" className="button primary" disabled={busy} aria-busy={busy}>
          {busy && <span className="spinner" aria-hidden />}
          {t("Confirm")}
        </button>
      </div>
    </form>
  );
}

/** Renames a project, and with the box ticked its folder too. */
export function RenameProjectDialog({ open, onOpenChange, project }: RenameProjectDialogProps) {
  const { t } = useTranslation();
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog rename-project-dialog" aria-describedby={undefined}>
          <Dialog.Title className="dialog-title">{t("Rename Project")}</Dialog.Title>
          <RenameProjectForm project={project} close={() => onOpenChange(false)} />
          {/* Last, so that opening the dialog focuses its first field rather than this. */}
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
