import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { switchToMain } from "../modes/windowModes";
import { PathText } from "../projects/PathText";
import { useSetting } from "../settings/useSetting";
import { currentWindowLabel } from "../shell/bridge";
import { AppEvent, listenEvent } from "../shell/events";
import { isWindowVisible } from "../shell/windows";
import { useDrawnRegion } from "../ui/useDrawnRegion";
import { useTransparentPage } from "../ui/useTransparentPage";
import { useActiveFolder, useMatchedProject } from "./detectProject";
import { MINI_CREATE_BUTTON_ID, MiniCreateButton } from "./MiniCreateButton";
import { MiniHeader } from "./MiniHeader";
import { MiniProjectView } from "./MiniProjectView";
import { useMiniProjects } from "./useMiniProjects";
import { useOpenDetectedProject } from "./useOpenDetectedProject";
import { usePinnedWindow } from "./usePinnedWindow";

/**
 * The forced project: set by "change_router" (mini mode opened from a
 * project page), given up as soon as the file manager shows another folder.
 */
function useForcedProjectId(folder: string | undefined): string | null {
  const [forcedId, setForcedId] = useState<string | null>(null);
  useEffect(
    () =>
      listenEvent(AppEvent.changeRouter, (payload) => {
        if (typeof payload === "string") setForcedId(payload);
      }),
    [],
  );
  const shownFolder = useRef(folder);
  useEffect(() => {
    if (shownFolder.current === folder) return;
    shownFolder.current = folder;
    setForcedId(null);
  }, [folder]);
  return forcedId;
}

/** The global "create_project" while this window is shown: its create button, else the main window's dialog. */
function useMiniCreateProjectRequests(): void {
  useEffect(
    () =>
      listenEvent(AppEvent.createProject, () => {
        const label = currentWindowLabel();
        if (!label) return;
        void isWindowVisible(label)
          .then((visible) => {
            if (!visible) return;
            const button = document.getElementById(MINI_CREATE_BUTTON_ID);
            if (button) button.click();
            else return switchToMain(undefined, "create_project");
          })
          .catch((error) => console.error("handling create_project failed", error));
      }),
    [],
  );
}

function NoProject({ folder, linked }: { folder: string; linked: readonly string[] }) {
  const { t } = useTranslation();
  const shortcut = useSetting("shortcuts")?.create_project ?? "";
  return (
    <div className="mini-no-project">
      <div className="mini-no-project-body">
        <img src="/assets/empty-84322628.svg" alt="" width={120} height={90} />
        {folder ? (
          <>
            <p>
              {t("This folder is")} <b>{t("not linked")}</b> {t("to Tembrivol")}
            </p>
            <div className="mini-folder">
              <PathText path={folder} />
            </div>
            <MiniCreateButton folder={folder} linked={linked} shortcut={shortcut} />
          </>
        ) : (
          <>
            <p>{t("No folder detected")}</p>
            <p>
              {t("Please open")}{" "}
              <a
                href="#"
                onClick={(event) => {
                  event.preventDefault();
                  void switchToMain().catch((error) => console.error("switch_to_main_mode failed", error));
                }}
              >
                {t("Full Mode")}
              </a>{" "}
              {t("to create a project")}
            </p>
          </>
        )}
      </div>
      {folder && (
        <p className="mini-shortcut-line">
          {shortcut} {t("Create Project")}
        </p>
      )}
    </div>
  );
}

/** The mini window: the project of the folder open in the file manager, or the offer to link it. */
export function MiniWindow() {
  useTransparentPage();
  const frame = useRef<HTMLDivElement>(null);
  useDrawnRegion(frame);
  const projects = useMiniProjects();
  const linked = useMemo(() => projects.map((project) => project.location), [projects]);
  const [pinned, togglePinned] = usePinnedWindow();
  // detectProject with the forced id, which the folder's changes clear.
  const folder = useActiveFolder();
  const forcedId = useForcedProjectId(folder);
  const project = useMatchedProject(projects, folder, forcedId);
  useOpenDetectedProject(project);
  useMiniCreateProjectRequests();

  return (
    <div className="mini-page">
      <div className="mini-frame" ref={frame}>
        <MiniHeader project={project} pinned={pinned} onTogglePinned={togglePinned} />
        {project ? <MiniProjectView project={project} /> : <NoProject folder={folder ?? ""} linked={linked} />}
      </div>
    </div>
  );
}
