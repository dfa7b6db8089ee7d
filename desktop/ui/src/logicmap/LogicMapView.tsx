import { ViewSwitchButton } from "../commits/ViewSwitchButton";
import { useAppSelector } from "../state/store";
import { CreateBox } from "./CreateBox";

/** The commits as a left-to-right tree of boxes. */
export function LogicMapView() {
  const hasCommits = useAppSelector((state) => state.project.commits.length > 0);
  return (
    <div className="logic-map">
      <div className="logic-map-toolbar">
        <ViewSwitchButton to="timeline" />
      </div>
      <div id="relationship-graph-container" className="logic-map-container">
        <CreateBox hasCommits={hasCommits} />
      </div>
    </div>
  );
}
