import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { openProject } from "../commits/openProject";
import { showMessage } from "../notify/notifications";
import type { Project } from "../records/records";

/** Opens the detected project whenever another one is detected; one that cannot be opened is reported missing. */
export function useOpenDetectedProject(project: Project | null): void {
  const { t } = useTranslation();
  const id = project?.id;
  useEffect(() => {
    if (id) void openProject(id, () => showMessage("error", t("Project does not exist")));
  }, [id, t]);
}
