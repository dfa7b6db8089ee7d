import { GitFork, History } from "lucide-react";
import { useTranslation } from "react-i18next";
import { changeViewType } from "../state/commitsTableSlice";
import { useAppDispatch } from "../state/store";
import type { ProjectViewType } from "../storage/webStorage";
import { Hint } from "../ui/Hint";

/**
 * The button at a view's top left that switches to the other view; the choice is remembered.
 *
 *   <ViewSwitchButton to="timeline" />   (in the logic map)   <ViewSwitchButton to="logicMap" />   (in the timeline)
 */
export function ViewSwitchButton({ to }: { to: ProjectViewType }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const label = to === "timeline" ? t("Timing view") : t("Relationship view");
  return (
    <Hint content={label}>
      <button className="icon-button view-switch-button" aria-label={label} type="button" onClick={() => dispatch(changeViewType(to))}>
        {to === "timeline" ? <History size={16} /> : <GitFork size={16} style={{ transform: "rotate(90deg)" }} />}
      </button>
    </Hint>
  );
}
