import { TriangleAlert } from "lucide-react";
import { memo, useState } from "react";
import { useTranslation } from "react-i18next";
import { showToast } from "../notify/notifications";
import type { Project } from "../records/records";
import { CreateProjectDialog } from "./CreateProjectDialog";
import { PathText } from "./PathText";
import { dropReplacedRecord } from "./projectActions";
import { ProjectCover } from "./ProjectCover";
import { RemoveProjectDialog } from "./RemoveProjectDialog";

interface MissingProjectRowProps {
  project: Project;
  coversFolder: string | undefined;
  linked: readonly string[];
  reload: () => void;
}

/** A project whose folder has gone: offers to link the moved folder again or to remove the project. */
export const MissingProjectRow = memo(function MissingProjectRow({ project, coversFolder, linked, reload }: MissingProjectRowProps) {
  const { t } = useTranslation();
  const [removing, setRemoving] = useState(false);
  const [relinking, setRelinking] = useState(false);
  // The project's own old place may be chosen again (its folder came back).
  const otherLocations = linked.filter((location) => location !== project.location);
  return (
    <div className="project-row missing" data-project-id={project.id}>
      <ProjectCover projectId={project.id} coversFolder={coversFolder} editable={false} />
      <div className="project-row-text">
        <div className="project-row-name">{project.name}</div>
        <PathText path={project.location} icon={false} existing={false} />
      </div>
      <div className="project-row-missing">
        <TriangleAlert className="warning-icon" size={14} />
        <span>{t("The project path has been moved or renamed,")}</span>
        <button className="link-button" onClick={() => setRelinking(true)}>
          {t("re-link")}
        </button>
        <CreateProjectDialog
          open={relinking}
          onOpenChange={setRelinking}
          title={t("Re-link Project")}
          linked={otherLocations}
          presetName={project.name}
          afterCreate={(newId) => dropReplacedRecord(project.id, newId, false)}
          onCreated={() => {
            reload();
            showToast({ title: t("Project re-linked successfully") });
          }}
        />
        <span> {t("or")} </span>
        <button className="link-button danger" onClick={() => setRemoving(true)}>
          {t("remove the project")}
        </button>
        <RemoveProjectDialog
          open={removing}
          onOpenChange={setRemoving}
          projectId={project.id}
          title={t("Confirm remove project?")}
          description={t("This project will be removed from the project list, but the original folder and history will not be affected.")}
          confirmText={t("Confirm remove")}
          successText={t("Project removed successfully")}
          onlyWhileMissing
        />
      </div>
    </div>
  );
});
