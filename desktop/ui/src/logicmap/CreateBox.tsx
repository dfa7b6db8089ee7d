import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { CommitStrip } from "../commits/CommitStrip";
import { DemoDialog } from "../commits/DemoDialog";
import { guideAnimationAddress } from "../commits/guideAnimation";
import { openFolder } from "../commits/openFolder";
import { useCommitReloads } from "../commits/useCommitActions";
import { useProjectPage } from "../project/projectPageContext";
import { PathText } from "../projects/PathText";

export const CREATE_BOX_ID = "relationship-graph-create-commit";

/** The dashed box of the next commit, below the active commit (or alone in a new project). */
export function CreateBox({ hasCommits }: { hasCommits: boolean }) {
  const { t } = useTranslation();
  const { folder, needCommit, checkNeedCommit } = useProjectPage();
  const { reloadCommits, reloadActiveCommit } = useCommitReloads();
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    box.current?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, []);

  const afterCommit = () => {
    void checkNeedCommit();
    void reloadCommits();
    void reloadActiveCommit();
    captureUsageEvent("create_commit_success", { is_mini_mode: false, project_viewer_type: "logicMap" });
  };
  return (
    <div id={CREATE_BOX_ID} ref={box} className="create-box" onClick={(event) => event.stopPropagation()}>
      {needCommit && <span className="create-box-changes">{t("Changes to folder")}</span>}
      <CommitStrip needCommit={needCommit} folder={folder} onCommitted={afterCommit} />
      {!needCommit && !hasCommits && (
        <div className="create-box-guide">
          <span>{t("Modify at")} </span>
          <span className="create-box-path">
            <PathText path={folder} icon={false} suffixLength={2} underline onClick={() => openFolder(folder)} />
          </span>
          <span>{t("Modify the file")}</span>
          <DemoDialog address={guideAnimationAddress("logicMap")} />
        </div>
      )}
    </div>
  );
}
