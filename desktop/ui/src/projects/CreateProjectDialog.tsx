import * as Dialog from "@radix-ui/react-dialog";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { captureUsageEvent } from "../analytics/usageEvents";
import { reportFailure, showMessage } from "../notify/notifications";
import { callNative } from "../shell/bridge";
import { SessionKey } from "../storage/webStorage";
import { pathCheckText } from "./pathCheckText";
import { linkProject } from "./projectActions";
import { renameFailureText, renameProjectDir } from "./projectFolder";
import { checkProjectPath, folderNameProblem } from "./projectPathCheck";
import { systemPaths } from "./projectPaths";
import { ProjectNameField } from "./ProjectNameField";
import { ReadOnlyPath } from "./ReadOnlyPath";
import { SyncFolderNameBox } from "./SyncFolderNameBox";
import { useSyncFolderName } from "./syncFolderName";
import { DialogCloseButton } from "../ui/DialogCloseButton";

interface CreateProjectDialogProps {
  title: string;
  description?: string;
  /** The locations of the linked projects, which the folder must stay clear of. */
  linked: readonly string[];
  /** The name to propose instead of the folder's own. */
  presetName?: string;
  /** Runs once the folder is registered, before the dialog reports success (re-linking drops the old record here). */
  afterCreate?: (id: string) => Promise<void>;
  onCreated: () => void;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

interface FormProps extends Omit<CreateProjectDialogProps, "open" | "onOpenChange" | "title" | "description"> {
  close: () => void;
}

function takeRequestedFolder(): string {
  const folder = sessionStorage.getItem(SessionKey.createProjectLocation);
  sessionStorage.removeItem(SessionKey.createProjectLocation);
  return folder ?? "";
}

// Lives only while the dialog is open, so every opening starts afresh.
function CreateProjectForm({ linked, presetName, afterCreate, onCreated, close }: FormProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const paths = systemPaths();
  const [folder, setFolder] = useState(takeRequestedFolder);
  const [name, setName] = useState(() => (folder ? (presetName ?? paths.basename(folder)) : ""));
  const [sync, setSync] = useSyncFolderName();
  const [busy, setBusy] = useState(false);

  const folderName = folder ? paths.basename(folder) : "";
  const check = useMemo(() => checkProjectPath(paths, folder, linked), [paths, folder, linked]);
  const offerSync = folder !== "" && name !== folderName && check?.code === "OK";
  const renamedPath = folder ? paths.join(paths.dirname(folder), name) : "";
  const renaming = offerSync && sync && name !== "" && renamedPath !== folder;
  const canConfirm = folder !== "" && check?.code === "OK" && !busy;

  const choose = async () => {
    const chosen = await callNative("plugin:dialog|open", { directory: true, title: t("Select a folder"), defaultPath: folder || undefined });
    if (typeof chosen !== "string" || chosen === "") return;
    setFolder(chosen);
    setName(presetName ?? paths.basename(chosen));
  };

  // A typed name becomes a folder name only after the checks a chosen folder passes.
  const renameRefusal = (): string | undefined => {
    const problem = folderNameProblem(name);
    if (problem) return t(problem);
    const renamedCheck = checkProjectPath(paths, renamedPath, linked);
    if (renamedCheck && renamedCheck.code !== "OK") return pathCheckText(renamedCheck, t);
    return undefined;
  };

  const confirm = async () => {
    if (!canConfirm) return;
    if (renaming) {
      const refusal = renameRefusal();
      if (refusal) return showMessage("error", refusal);
    }
    setBusy(true);
    let location = folder;
    try {
      if (renaming) {
        await renameProjectDir(folder, renamedPath).catch((failure) => {
          throw renameFailureText(failure, t);
        });
        location = renamedPath;
      }
      let id: string;
      try {
        id = await linkProject(location, name);
      } catch (failure) {
        if (location !== folder) await renameProjectDir(location, folder).catch((error) => console.error("renaming the folder back failed", error));
        throw failure;
      }
      await afterCreate?.(id);
      close();
      await navigate(`/project/${id}`);
      onCreated();
      captureUsageEvent("create_project_success");
    } catch (failure) {
      reportFailure(failure);
    } finally {
      setBusy(false);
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
      <div className="form-row">
        <span className="form-label">{t("Project Path")}</span>
        <span className="form-field path-field">
          {folder && <ReadOnlyPath path={renaming ? renamedPath : folder} label={t("Project Path")} />}
          <button type="button" className="button" onClick={() => void choose().catch(reportFailure)}>
            {folder ? t("Reselect") : t("Select")}
          </button>
        </span>
      </div>
      {folder && <ProjectNameField value={name} onChange={setName} />}
      {check && check.code !== "OK" && <p className="form-error">{pathCheckText(check, t)}</p>}
      {offerSync && <SyncFolderNameBox checked={sync} onChange={setSync} />}
      <div className="dialog-footer end">
        <button type="submit" className="button primary" disabled={!canConfirm} aria-busy={busy}>
          {t("Confirm")}
        </button>
      </div>
    </form>
  );
}

/** Links a folder as a project, optionally renaming the folder to the project's name first. */
export function CreateProjectDialog({ title, description, open, onOpenChange, ...form }: CreateProjectDialogProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog create-project-dialog" {...(description ? {} : { "aria-describedby": undefined })}>
          <Dialog.Title className="dialog-title">{title}</Dialog.Title>
          {description && <Dialog.Description className="dialog-description">{description}</Dialog.Description>}
          <CreateProjectForm {...form} close={() => onOpenChange(false)} />
          {/* Last, so that opening the dialog focuses its first field rather than this. */}
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
