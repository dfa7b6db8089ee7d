import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { CommitStrip } from "../commits/CommitStrip";
import { useCommitReloads } from "../commits/useCommitActions";
import { useTrackChanges } from "../commits/useTrackChanges";
import { PathText } from "../projects/PathText";
import type { Project } from "../records/records";
import { invokeCommand } from "../shell/commands";
import { AppEvent, listenEvent } from "../shell/events";
import { useAppSelector } from "../state/store";
import { useOpenProject } from "../state/useOpenProject";
import { MiniCommitCard } from "./MiniCommitCard";
import { selectActiveCommit, selectCommits } from "../state/projectSlice";

/** The detected project in the mini window: its folder, the commit control and its commits. */
export function MiniProjectView({ project }: { project: Project }) {
  const { t } = useTranslation();
  useOpenProject(project.id);
  const commits = useAppSelector(selectCommits);
  const activeCommit = useAppSelector(selectActiveCommit);
  const folder = project.location;
  const { needCommit, checkNeedCommit } = useTrackChanges(folder);
  const { reloadCommits, reloadActiveCommit } = useCommitReloads();
  const list = useRef<HTMLDivElement>(null);

  useEffect(
    () =>
      listenEvent(AppEvent.windowShown, () => {
        void reloadCommits();
        void reloadActiveCommit();
      }),
    [reloadCommits, reloadActiveCommit],
  );

  const openFolder = () => void invokeCommand("open", { path: folder }).catch((error) => console.error("open failed", error));
  const afterCommit = () => {
    void Promise.all([reloadCommits(), reloadActiveCommit(), checkNeedCommit()]).then(() => {
      if (list.current) list.current.scrollTop = 0;
    });
    captureUsageEvent("create_commit_success", { is_mini_mode: true, project_viewer_type: "mini" });
  };

  return (
    <div className="mini-project">
      <div className="mini-top-strip">
        <div className="mini-top-path">
          <PathText path={folder} onClick={openFolder} />
        </div>
        <CommitStrip needCommit={needCommit} folder={folder} onCommitted={afterCommit} />
      </div>
      <div className="mini-commit-list" ref={list}>
        {commits.length === 0 ? (
          <div className="mini-empty-commits">
            <p>{t("No commits")}</p>
            {!needCommit && (
              <p>
                {t("Modify at")}{" "}
                <span className="mini-modify-path">
                  <PathText path={folder} onClick={openFolder} underline />
                </span>{" "}
                {t("Modify the file")}
              </p>
            )}
          </div>
        ) : (
          commits.map((commit) => (
            <MiniCommitCard key={commit.hash} commit={commit} active={commit.hash === activeCommit} folder={folder} needCommit={needCommit} />
          ))
        )}
      </div>
    </div>
  );
}
