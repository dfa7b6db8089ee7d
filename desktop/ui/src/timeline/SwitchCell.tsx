import { Check, CircleDot } from "lucide-react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { useSwitchCommitAction } from "../commits/useCommitActions";
import type { Commit } from "../records/records";
import { LazyHint } from "../ui/LazyHint";

interface SwitchCellProps {
  commit: Commit;
  active: boolean;
  needCommit: boolean;
}

/**
 * A check for the active commit; for any other a dot that puts the folder
 * back to this commit (and moves while it does). The usage event is sent only
 * for a switch that happened, never for a refused or failed one.
 */
export function SwitchCell({ commit, active, needCommit }: SwitchCellProps) {
  const { t } = useTranslation();
  const { switching, switchCommitAction } = useSwitchCommitAction("main", needCommit);
  const run = async () => {
    if (await switchCommitAction(commit)) {
      captureUsageEvent("switch_commit_success", { is_mini_mode: false, project_viewer_type: "timeline" });
    }
  };
  return (
    <LazyHint content={t("Switch to this commit")} side="right">
      <button
        type="button"
        className={["timeline-switch", active ? "active" : "", switching ? "switching" : ""].filter(Boolean).join(" ")}
        aria-label={t("Switch to this commit")}
        aria-busy={switching}
        onClick={() => void run()}
      >
        {active ? <Check size={16} /> : <CircleDot size={16} />}
      </button>
    </LazyHint>
  );
}
