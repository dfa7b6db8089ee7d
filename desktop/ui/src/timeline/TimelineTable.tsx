import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useMemo, useRef, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import type { MarkName } from "../commits/markColours";
import { groupChanges, type RecordsMap } from "../commits/groupChanges";
import type { MarkedCommit } from "../records/records";
import { selectSelectedCommits, updateSelectecdCommits } from "../state/commitsTableSlice";
import { useAppDispatch, useAppSelector } from "../state/store";
import { countChildren } from "./childCounts";
import { checkedCommitRow } from "./commitRow";
import { CommitRow } from "./CommitRow";
import { commitsWithMark } from "./rowFilters";
import { TimelineHeader } from "./TimelineHeader";
import { useTimelineReword } from "./useTimelineReword";
import { useWorkingRowCommit } from "./useWorkingRowCommit";
import { WorkingRow } from "./WorkingRow";
import { selectActiveCommit, selectCommits } from "../state/projectSlice";

export const ROW_HEIGHT = 52;
export const WORKING_ROW_HEIGHT = 56;
const ROWS_BEYOND_VIEW = 10;

interface TimelineTableProps {
  folder: string;
  needCommit: boolean;
  recordsMap: RecordsMap;
  checkNeedCommit: () => Promise<void>;
  /** The table body, for the view to tell clicks inside it from clicks beside it. */
  bodyRef: RefObject<HTMLDivElement | null>;
}

/**
 * The working row, then one row per commit (only those near the visible part
 * are drawn, so a long history scrolls as smoothly as a short one).
 */
export function TimelineTable({ folder, needCommit, recordsMap, checkNeedCommit, bodyRef }: TimelineTableProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const commits = useAppSelector(selectCommits);
  const activeCommit = useAppSelector(selectActiveCommit);
  const selected = useAppSelector(selectSelectedCommits);
  const [markFilter, setMarkFilter] = useState<MarkName | null>(null);

  const changes = useMemo(() => groupChanges(recordsMap), [recordsMap]);
  // Every record is checked before any row is drawn: one that does not fit fails the view as a whole.
  const checked = useMemo(() => commits.map(checkedCommitRow), [commits]);
  const childCounts = useMemo(() => countChildren(checked), [checked]);
  const rows = useMemo(() => commitsWithMark(checked, markFilter), [checked, markFilter]);
  const selectedHashes = useMemo(() => new Set(selected.map((commit) => commit.hash)), [selected]);

  const { committing, commit } = useWorkingRowCommit(folder, checkNeedCommit);
  const reword = useTimelineReword(needCommit);
  const select = useCallback((picked: MarkedCommit, single: boolean) => dispatch(updateSelectecdCommits({ commit: picked, single })), [dispatch]);

  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: ROWS_BEYOND_VIEW,
    scrollMargin: WORKING_ROW_HEIGHT,
  });

  return (
    <div className="timeline-table" role="table">
      <TimelineHeader markFilter={markFilter} onMarkFilterChange={setMarkFilter} />
      <div className="timeline-scroller" ref={scroller}>
        <div className="timeline-body" ref={bodyRef} role="rowgroup">
          <WorkingRow
            folder={folder}
            needCommit={needCommit}
            changes={changes}
            committing={committing}
            hasCommits={checked.length > 0}
            onCommit={(message) => void commit(message)}
          />
          {rows.length === 0 ? (
            <div className="timeline-row timeline-no-commits" role="row">
              <div className="timeline-cell" role="cell">
                {t("No commits")}
              </div>
            </div>
          ) : (
            <div className="timeline-commit-rows" style={{ height: virtualizer.getTotalSize() }}>
              {virtualizer.getVirtualItems().map((item) => {
                const row = rows[item.index];
                return (
                  <div key={row.hash} className="timeline-virtual-row" style={{ transform: `translateY(${item.start - WORKING_ROW_HEIGHT}px)` }}>
                    <CommitRow
                      commit={row}
                      active={row.hash === activeCommit}
                      selected={selectedHashes.has(row.hash)}
                      childCount={childCounts.get(row.hash) ?? 0}
                      needCommit={needCommit}
                      folder={folder}
                      onReword={reword}
                      onSelect={select}
                    />
                  </div>
                );
              })}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
