import { useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { coversFolder } from "../projects/covers";
import { consumeSetupArgs } from "../projects/consumeSetupArgs";
import { CreateProjectDialog } from "../projects/CreateProjectDialog";
import { MissingProjectRow } from "../projects/MissingProjectRow";
import { ProjectListHeader } from "../projects/ProjectListHeader";
import { ProjectRow } from "../projects/ProjectRow";
import { useProjectCreated } from "../projects/useProjectCreated";
import { useSetting } from "../settings/useSetting";
import { invokeCommand } from "../shell/commands";
import { AppEvent, listenEvent } from "../shell/events";
import { selectProjects, selectSortInfo, updateProjects } from "../state/projectListSlice";
import { useAppDispatch, useAppSelector, useAppStore } from "../state/store";
import { Hint } from "../ui/Hint";

const LOG_DAYS_KEPT = 2;

function EmptyProjectList({ linked }: { linked: readonly string[] }) {
  const { t } = useTranslation();
  const shortcuts = useSetting("shortcuts");
  const onCreated = useProjectCreated();
  const [creating, setCreating] = useState(false);
  const open = () => {
    captureUsageEvent("btn_click_create_project");
    setCreating(true);
  };
  return (
    <div className="empty-project-list">
      <img src="/assets/empty-84322628.svg" alt="" width={160} height={120} />
      <p>{t("No projects")}</p>
      <Hint content={shortcuts?.create_project ?? ""} delay={300}>
        <button className="button primary" onClick={open}>
          {t("Create Project")}
        </button>
      </Hint>
      <CreateProjectDialog open={creating} onOpenChange={setCreating} title={t("Create Project")} linked={linked} onCreated={onCreated} />
    </div>
  );
}

/** The registered projects at "/": sortable columns, one row per project, or the empty page. */
export function ProjectListView() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const projects = useAppSelector(selectProjects);
  const [loaded, setLoaded] = useState(false);
  const [covers, setCovers] = useState<string>();
  const linked = useMemo(() => projects.map((project) => project.location), [projects]);
  const reload = useCallback(() => void dispatch(updateProjects(selectSortInfo(store.getState()))), [dispatch, store]);

  useEffect(() => {
    consumeSetupArgs().catch((error) => console.error("handling setup arguments failed", error));
    // Old log files go whenever the list is shown; whether that worked does not matter here.
    invokeCommand("cleanup_log_files", { days: LOG_DAYS_KEPT }).catch(() => undefined);
    void dispatch(updateProjects(selectSortInfo(store.getState()))).finally(() => setLoaded(true));
    captureUsageEvent("pageview_projects_list");
    coversFolder().then(setCovers, (error) => console.error("the covers folder is unknown", error));
    return listenEvent(AppEvent.refreshProjects, reload);
  }, [dispatch, store, reload]);

  if (projects.length === 0) return <div className="view project-list-view">{loaded && <EmptyProjectList linked={linked} />}</div>;
  return (
    <div className="view project-list-view">
      <ProjectListHeader />
      <div id="projects-page-list" />
      {projects.map((project) =>
        project.location_existing ? (
          <ProjectRow key={project.id} project={project} coversFolder={covers} />
        ) : (
          <MissingProjectRow key={project.id} project={project} coversFolder={covers} linked={linked} reload={reload} />
        ),
      )}
    </div>
  );
}
