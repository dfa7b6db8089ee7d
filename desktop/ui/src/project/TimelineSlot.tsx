import { ViewSwitchButton } from "../commits/ViewSwitchButton";

/** Where the timeline view is drawn; until it is built, only its switch back to the logic map. */
export function TimelineSlot() {
  return (
    <div className="timeline-slot">
      <ViewSwitchButton to="logicMap" />
    </div>
  );
}
