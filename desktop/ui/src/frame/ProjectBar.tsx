import { ArrowUpRight, ChevronLeft, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { captureUsageEvent } from "../analytics/usageEvents";
import { reportFailure } from "../notify/notifications";
import { CreateProjectDialog } from "../projects/CreateProjectDialog";
import { useProjectCreated } from "../projects/useProjectCreated";
import type { Project } from "../records/records";
import { useSetting } from "../settings/useSetting";
import { invokeCommand } from "../shell/commands";
import { useAppSelector } from "../state/store";
import { Hint } from "../ui/Hint";
import { CREATE_PROJECT_BUTTON_ID } from "./useCreateProjectRequests";
import { useProjectPageId } from "./useProjectPageMatch";
import { selectProjects } from "../state/projectListSlice";
import { selectCurrentProject } from "../state/projectSlice";

function OpenProjectBar({ project }: { project: Project }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const name = project.name || t("Select Project");
  const openFolder = () => invokeCommand("open", { path: project.location }).catch(reportFailure);
  return (
    <div className="project-bar">
      <Hint content={t("Back to Project List")}>
        <button className="icon-button" onClick={() => navigate("/")} aria-label={t("Back to Project List")}>
          <ChevronLeft size={16} />
        </button>
      </Hint>
      <Hint content={name}>
        <button className="project-name" onClick={openFolder}>
          <span className="ellipsis">{name}</span>
          <ArrowUpRight className="project-name-arrow" size={14} />
        </button>
      </Hint>
    </div>
  );
}

function ProjectListHeading() {
  const { t } = useTranslation();
  const shortcuts = useSetting("shortcuts");
  const projects = useAppSelector(selectProjects);
  const listIsEmpty = projects.length === 0;
  const linked = useMemo(() => projects.map((project) => project.location), [projects]);
  const onCreated = useProjectCreated();
  const [creating, setCreating] = useState(false);
  // The empty list offers its own button; this one stays present and clickable.
  // "create_project" requests and setup arguments click this button.
  return (
    <div className={listIsEmpty ? "project-list-heading invisible" : "project-list-heading"}>
      <h1>{t("My Projects")}</h1>
      <Hint
        delay={300}
        content={
          <>
            {t("Create Project")}
            <br />
            {shortcuts?.create_project}
          </>
        }
      >
        <button
          id={CREATE_PROJECT_BUTTON_ID}
          className="icon-button round primary"
          aria-label={t("Create Project")}
          onClick={() => {
            captureUsageEvent("btn_click_create_project");
            setCreating(true);
          }}
        >
          <Plus size={16} />
        </button>
      </Hint>
      <CreateProjectDialog open={creating} onOpenChange={setCreating} title={t("Create Project")} linked={linked} onCreated={onCreated} />
    </div>
  );
}

/** The centre of the title bar: the open project, or the project list's heading. */
export function ProjectBar() {
  const project = useAppSelector(selectCurrentProject);
  const onProjectPage = useProjectPageId() !== undefined;
  return onProjectPage && project ? <OpenProjectBar project={project} /> : <ProjectListHeading />;
}
