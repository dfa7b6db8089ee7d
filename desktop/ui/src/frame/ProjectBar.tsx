import * as Tooltip from "@radix-ui/react-tooltip";
import { ArrowUpRight, ChevronLeft, Plus } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { captureUsageEvent } from "../analytics/usageEvents";
import { reportFailure } from "../notify/notifications";
import type { Project } from "../records/records";
import { useSetting } from "../settings/useSetting";
import { invokeCommand } from "../shell/commands";
import { useAppSelector } from "../state/store";
import { CREATE_PROJECT_BUTTON_ID } from "./useCreateProjectRequests";
import { useProjectPageId } from "./useProjectPageMatch";

function Hint({ content, children, delay }: { content: ReactNode; children: ReactNode; delay?: number }) {
  return (
    <Tooltip.Root delayDuration={delay}>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content className="tooltip" sideOffset={4}>
          {content}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}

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
  const listIsEmpty = useAppSelector((state) => state.projectList.projects.length === 0);
  // The empty list offers its own button; this one stays present and clickable.
  // The Create Project dialog wraps this button; "create_project" requests click it.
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
          onClick={() => captureUsageEvent("btn_click_create_project")}
        >
          <Plus size={16} />
        </button>
      </Hint>
    </div>
  );
}

/** The centre of the title bar: the open project, or the project list's heading. */
export function ProjectBar() {
  const project = useAppSelector((state) => state.project.currentProject);
  const onProjectPage = useProjectPageId() !== undefined;
  return onProjectPage && project ? <OpenProjectBar project={project} /> : <ProjectListHeading />;
}
