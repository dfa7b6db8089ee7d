import { useEffect, useRef, type MouseEvent } from "react";
import { preloadGuide } from "../commits/guideAnimation";
import { ViewSwitchButton } from "../commits/ViewSwitchButton";
import { useProjectPage } from "../project/projectPageContext";
import { updateSelectecdCommits } from "../state/commitsTableSlice";
import { useAppDispatch } from "../state/store";
import { TimelineTable } from "./TimelineTable";

/**
 * The project's commits as a table, led by the working row. A click beside
 * the table's body empties the selection.
 */
export function TimelineView() {
  const dispatch = useAppDispatch();
  const { folder, needCommit, recordsMap, checkNeedCommit } = useProjectPage();
  const body = useRef<HTMLDivElement>(null);
  useEffect(() => preloadGuide("timeline"), []);

  const clickBeside = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target as Node;
    // Clicks in what the page's controls open in a portal bubble here too; they are not beside the table.
    if (!event.currentTarget.contains(target) || body.current?.contains(target)) return;
    dispatch(updateSelectecdCommits({}));
  };

  return (
    <div className="timeline-view" onClick={clickBeside}>
      <div className="timeline-toolbar">
        <ViewSwitchButton to="logicMap" />
      </div>
      <TimelineTable folder={folder} needCommit={needCommit} recordsMap={recordsMap} checkNeedCommit={checkNeedCommit} bodyRef={body} />
    </div>
  );
}
