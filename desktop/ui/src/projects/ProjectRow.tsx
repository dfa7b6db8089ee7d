import { memo } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import type { Project } from "../records/records";
import { formatUpdateTime } from "./formatUpdateTime";
import { PathText } from "./PathText";
import { ProjectCover } from "./ProjectCover";

/** A project whose folder is there: the whole row opens the project. */
export const ProjectRow = memo(function ProjectRow({ project, coversFolder }: { project: Project; coversFolder: string | undefined }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div className="project-row" role="link" data-project-id={project.id} onClick={() => void navigate(`/project/${project.id}`)}>
      <ProjectCover projectId={project.id} coversFolder={coversFolder} editable />
      <div className="project-row-text">
        <div className="project-row-name">{project.name}</div>
        <PathText path={project.location} icon={false} />
      </div>
      <div className="project-row-time">{formatUpdateTime(project.last_modified, t)}</div>
    </div>
  );
});
