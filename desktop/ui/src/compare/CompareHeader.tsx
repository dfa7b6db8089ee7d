import * as Checkbox from "@radix-ui/react-checkbox";
import { ArrowRight, Check, LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { CommitTitle } from "./CommitTitle";
import { CHANGE_STATUSES, type ChangeStatus } from "./shownRows";

const BOX_LABELS: Record<ChangeStatus, string> = { Added: "Add", Modified: "Modify", Deleted: "Delete" };

interface CompareHeaderProps {
  sourceMessage: string;
  targetMessage: string;
  counts: Record<ChangeStatus, number>;
  visible: ReadonlySet<ChangeStatus>;
  onToggleStatus: (status: ChangeStatus, ticked: boolean) => void;
  exchanged: boolean;
  onExchange: () => void;
  loading: boolean;
}

function ExchangeArrow({ exchanged, loading, onExchange }: Pick<CompareHeaderProps, "exchanged" | "loading" | "onExchange">) {
  if (loading) return <LoaderCircle className="compare-loader" size={18} aria-label="loading" />;
  return (
    <button
      type="button"
      className={["compare-arrow", exchanged ? "exchanged" : ""].filter(Boolean).join(" ")}
      onClick={onExchange}
      aria-pressed={exchanged}
    >
      <ArrowRight size={18} />
    </button>
  );
}

export function CompareHeader(props: CompareHeaderProps) {
  const { t } = useTranslation();
  return (
    <div className="compare-header">
      <CommitTitle message={props.sourceMessage} className="compare-source" />
      <ExchangeArrow {...props} />
      {CHANGE_STATUSES.map((status) => (
        <label key={status} className="checkbox-label">
          <Checkbox.Root
            className="checkbox"
            checked={props.visible.has(status)}
            onCheckedChange={(value) => props.onToggleStatus(status, value === true)}
          >
            <Checkbox.Indicator>
              <Check size={12} />
            </Checkbox.Indicator>
          </Checkbox.Root>
          {`${t(BOX_LABELS[status])} ${props.counts[status]}`}
        </label>
      ))}
      <ExchangeArrow {...props} />
      <CommitTitle message={props.targetMessage} className="compare-target" />
    </div>
  );
}
