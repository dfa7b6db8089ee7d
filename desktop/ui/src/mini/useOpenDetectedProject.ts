import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { showMessage } from "../notify/notifications";
import type { Project } from "../records/records";
import { invokeCommand } from "../shell/commands";

/**
 * Opens the detected project's repository whenever another project is
 * detected, and clears its stale lock files; a project that cannot be opened
 * is reported as missing.
 */
export function useOpenDetectedProject(project: Project | null): void {
  const { t } = useTranslation();
  const id = project?.id;
  useEffect(() => {
    if (!id) return;
    void (async () => {
      try {
        const opened = await invokeCommand<{ location: string }>("get_project", { id });
        await invokeCommand("open_repository", { directory: opened.location });
        invokeCommand("cleanup_lock_files", { directory: opened.location }).catch(() => undefined);
      } catch {
        showMessage("error", t("Project does not exist"));
      }
    })();
  }, [id, t]);
}
