import { useTranslation } from "react-i18next";
import { MarkPicker } from "../commits/MarkPicker";
import type { MarkName } from "../commits/markColours";

interface TimelineHeaderProps {
  markFilter: MarkName | null;
  onMarkFilterChange: (mark: MarkName | null) => void;
}

/** Column headers; none of them sorts. The mark column's header chooses the mark to show only. */
export function TimelineHeader({ markFilter, onMarkFilterChange }: TimelineHeaderProps) {
  const { t } = useTranslation();
  return (
    <div className="timeline-row timeline-head" role="row">
      <div className="timeline-cell" role="columnheader" data-column="switch-actions" />
      <div className="timeline-cell" role="columnheader" data-column="graph" />
      <div className="timeline-cell" role="columnheader" data-column="message">
        {t("Description")}
      </div>
      <div className="timeline-cell" role="columnheader" data-column="mark">
        <MarkPicker mark={markFilter} onChange={onMarkFilterChange} />
      </div>
      <div className="timeline-cell" role="columnheader" data-column="time">
        {t("Time")}
      </div>
      <div className="timeline-cell" role="columnheader" data-column="row-actions" />
    </div>
  );
}
