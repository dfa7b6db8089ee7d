import * as Checkbox from "@radix-ui/react-checkbox";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Check } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { PathText } from "../projects/PathText";
import { ChangeStatusIcon } from "../ui/ChangeStatusIcon";
import { Hint } from "../ui/Hint";
import { CHANGE_STATUSES, type ChangeStatus, type GroupedChanges } from "../commits/groupChanges";
import { shownChanges } from "./rowFilters";

export const CHANGE_ROW_HEIGHT = 53;
const LIST_MAX_HEIGHT = 340;
const ROWS_BEYOND_VIEW = 20;

/**
 * The folder's changes under three status boxes, all ticked at first; the
 * list holds the records of the ticked statuses, or all when none is ticked.
 * Only the rows in view and 20 on either side are drawn.
 */
export function ChangeList({ changes }: { changes: GroupedChanges }) {
  const { t } = useTranslation();
  const [ticked, setTicked] = useState<ReadonlySet<ChangeStatus>>(() => new Set(CHANGE_STATUSES));
  const shown = shownChanges(changes.records, ticked);
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => CHANGE_ROW_HEIGHT,
    overscan: ROWS_BEYOND_VIEW,
  });
  const tick = (status: ChangeStatus, on: boolean) =>
    setTicked((before) => {
      const after = new Set(before);
      if (on) after.add(status);
      else after.delete(status);
      return after;
    });

  return (
    <div className="change-list">
      <div className="change-list-boxes">
        {CHANGE_STATUSES.map((status) => (
          <label key={status} className="checkbox-label">
            <Checkbox.Root className="checkbox" checked={ticked.has(status)} onCheckedChange={(value) => tick(status, value === true)}>
              <Checkbox.Indicator>
                <Check size={12} />
              </Checkbox.Indicator>
            </Checkbox.Root>
            {`${t(status)} ${changes.counts[status]}`}
          </label>
        ))}
      </div>
      <div className="change-list-scroller" ref={scroller} style={{ height: Math.min(shown.length * CHANGE_ROW_HEIGHT, LIST_MAX_HEIGHT) }}>
        <div className="change-list-body" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const record = shown[item.index];
            return (
              <div
                key={item.key}
                className="change-list-row"
                data-status={record.status}
                style={{ height: CHANGE_ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
              >
                <div className="change-list-name">
                  <ChangeStatusIcon status={record.status} />
                  <Hint content={record.name} small>
                    <span className="change-list-name-text ellipsis">{record.name}</span>
                  </Hint>
                </div>
                <PathText path={record.path} icon={false} />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
