import { CircleDashed, CircleDotDashed, List } from "lucide-react";
import { useTranslation } from "react-i18next";
import { CommitInput } from "../commits/CommitInput";
import { DemoDialog } from "../commits/DemoDialog";
import { guideAnimationAddress } from "../commits/guideAnimation";
import { openFolder } from "../commits/openFolder";
import type { GroupedChanges } from "../commits/groupChanges";
import { PathText } from "../projects/PathText";
import { ChangeList } from "./ChangeList";
import { workingRowPlaceholder } from "./workingRowPlaceholder";

interface WorkingRowProps {
  folder: string;
  needCommit: boolean;
  changes: GroupedChanges;
  committing: boolean;
  hasCommits: boolean;
  onCommit: (message: string) => void;
}

/**
 * The row above the commits: whether the folder has changes, and the field
 * that takes the next commit's message. Grey while the folder is clean.
 */
export function WorkingRow({ folder, needCommit, changes, committing, hasCommits, onCommit }: WorkingRowProps) {
  const { t } = useTranslation();

  let content;
  if (committing) {
    content = <div className="timeline-committing">{t("Creating commit, please wait")}</div>;
  } else if (needCommit) {
    const hasRecords = changes.records.length > 0;
    content = (
      <CommitInput
        initialMessage=""
        placeholder={workingRowPlaceholder(t, changes.counts, changes.records.length)}
        busy={committing}
        onSubmit={onCommit}
        onCancel={() => {}}
        popoverTrigger={hasRecords ? <List size={16} /> : undefined}
        popoverContent={hasRecords ? <ChangeList changes={changes} /> : undefined}
      />
    );
  } else {
    content = (
      <div className="timeline-clean">
        <span>{t("No changes to folder")}</span>
        {!hasCommits && (
          <span className="timeline-guidance">
            {t(",")}
            {t("Modify at")}{" "}
            <span className="timeline-guidance-path">
              <PathText path={folder} icon={false} underline onClick={() => openFolder(folder)} />
            </span>
            {t("Modify the file")}
            <DemoDialog address={guideAnimationAddress("timeline")} />
          </span>
        )}
      </div>
    );
  }

  return (
    <div className={["timeline-row", "timeline-working-row", needCommit ? "changed" : "clean"].join(" ")} role="row">
      <div className="timeline-cell" role="cell" />
      <div className="timeline-cell timeline-working-status" role="cell">
        {needCommit ? <CircleDotDashed size={18} aria-label="changed" /> : <CircleDashed size={18} aria-label="clean" />}
      </div>
      <div className="timeline-cell timeline-working-cell" role="cell">
        {content}
      </div>
      <div className="timeline-cell" role="cell" />
    </div>
  );
}
