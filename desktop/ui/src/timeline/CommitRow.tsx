import { memo, useDeferredValue } from "react";
import { useTranslation } from "react-i18next";
import { MarkPicker } from "../commits/MarkPicker";
import { useChangeMarkAction } from "../commits/useCommitActions";
import type { MarkedCommit } from "../records/records";
import { formatCommitTime } from "./commitTime";
import { MarkStandIn } from "./ControlStandIns";
import { GraphMark } from "./GraphMark";
import { MessageCell } from "./MessageCell";
import { RowActions } from "./RowActions";
import { SwitchCell } from "./SwitchCell";

export interface CommitRowProps {
  commit: MarkedCommit;
  active: boolean;
  selected: boolean;
  childCount: number;
  needCommit: boolean;
  folder: string;
  onReword: (commitHash: string, message: string) => Promise<boolean>;
  onSelect: (commit: MarkedCommit, single: boolean) => void;
}

/** One commit of the timeline, its cells in the order of the columns. */
export const CommitRow = memo(function CommitRow(props: CommitRowProps) {
  const { commit, active, selected, childCount, needCommit, folder, onReword, onSelect } = props;
  const { i18n } = useTranslation();
  const changeMark = useChangeMarkAction("timeline");
  // Drawn first with stand-ins for the popover controls, which follow in the background.
  const controlsReady = useDeferredValue(true, false);
  return (
    <div
      className="timeline-row timeline-commit-row commit-hover-host"
      role="row"
      aria-selected={selected}
      data-hash={commit.hash}
      data-active={active}
      onClick={(event) => {
        // The row's own controls (and what they open in a portal) do their own work.
        const target = event.target as Element;
        if (!event.currentTarget.contains(target) || target.closest("button, input, [role=menuitem]")) return;
        onSelect(commit, !(event.ctrlKey || event.metaKey));
      }}
    >
      <div className="timeline-cell" role="cell" data-column="switch-actions">
        <SwitchCell commit={commit} active={active} needCommit={needCommit} />
      </div>
      <div className="timeline-cell" role="cell" data-column="graph">
        <GraphMark />
      </div>
      <div className="timeline-cell" role="cell" data-column="message">
        <MessageCell message={commit.message} onReword={(message) => onReword(commit.hash, message)} />
      </div>
      <div className="timeline-cell" role="cell" data-column="mark" data-value={commit.mark?.name ?? ""}>
        {controlsReady ? (
          <MarkPicker mark={commit.mark?.name ?? null} hideEmpty onChange={(mark) => void changeMark(commit, mark)} />
        ) : (
          <MarkStandIn mark={commit.mark?.name ?? null} />
        )}
      </div>
      <div className="timeline-cell" role="cell" data-column="time">
        {formatCommitTime(commit.time, i18n.language)}
      </div>
      <div className="timeline-cell" role="cell" data-column="row-actions">
        <RowActions commit={commit} active={active} childCount={childCount} folder={folder} menuReady={controlsReady} />
      </div>
    </div>
  );
});
