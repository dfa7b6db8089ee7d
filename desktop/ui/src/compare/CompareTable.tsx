import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import type { DiffMeta } from "../records/records";
import { PathText } from "../projects/PathText";
import { ChangeStatusIcon } from "../ui/ChangeStatusIcon";
import { Hint } from "../ui/Hint";
import type { FileRow } from "./compareCommits";
import { CommitTitle } from "./CommitTitle";
import { formatFileTime } from "./formatFileTime";
import { formatSize } from "./formatSize";

const ROW_ESTIMATE = 56.5;
const ROWS_BEYOND_VIEW = 20;
// Firefox reports row heights that make a measured list jump while it scrolls.
const measuresRows = typeof navigator === "undefined" || !navigator.userAgent.includes("Firefox");

function SideCell({ side }: { side: DiffMeta | null }) {
  if (!side) return <div className="compare-cell">/</div>;
  return (
    <div className="compare-cell">
      <div>{formatSize(side.size)}</div>
      <div className="compare-time">{formatFileTime(side.mtime)}</div>
    </div>
  );
}

function NameCell({ row }: { row: FileRow }) {
  return (
    <div className="compare-cell compare-name-cell">
      <div className="compare-name">
        <ChangeStatusIcon status={row.status} />
        <Hint content={row.name} small>
          <span className="compare-name-text">{row.name}</span>
        </Hint>
      </div>
      {row.status === "Unchanged" ? <div className="compare-path">/</div> : <PathText path={row.path} icon={false} />}
    </div>
  );
}

interface CompareTableProps {
  rows: FileRow[];
  sourceMessage: string;
  targetMessage: string;
}

/** The compared files; only the rows near the visible part are drawn. */
export function CompareTable({ rows, sourceMessage, targetMessage }: CompareTableProps) {
  const { t } = useTranslation();
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_ESTIMATE,
    overscan: ROWS_BEYOND_VIEW,
  });
  return (
    <div className="compare-table" ref={scroller} role="table">
      <div className="compare-row compare-head" role="row">
        <div className="compare-cell" role="columnheader">
          {t("File Name")}
        </div>
        <div className="compare-cell" role="columnheader">
          <CommitTitle message={sourceMessage} />
        </div>
        <div className="compare-cell" role="columnheader">
          <CommitTitle message={targetMessage} />
        </div>
      </div>
      <div className="compare-body" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => {
          const row = rows[item.index];
          return (
            <div
              key={item.key}
              className="compare-row"
              role="row"
              data-index={item.index}
              data-status={row.status}
              ref={measuresRows ? virtualizer.measureElement : undefined}
              style={{ transform: `translateY(${item.start}px)` }}
            >
              <NameCell row={row} />
              <SideCell side={row.source} />
              <SideCell side={row.target} />
            </div>
          );
        })}
      </div>
    </div>
  );
}
