import * as Tooltip from "@radix-ui/react-tooltip";
import { Info } from "lucide-react";
import { useTranslation } from "react-i18next";
import { IgnoredTypesEditor } from "./IgnoredTypesEditor";

/** The types every project ignores whatever the user sets, in the rows the user sees. */
const ALWAYS_IGNORED = [
  [".karvo", ".tembrivol", ".DS_Store", "~$*"],
  [".dwl", ".dwl2", ".bak", ".log"],
];

export function IgnoredTypesSection() {
  const { t } = useTranslation();
  return (
    <section className="settings-section">
      <h3 className="settings-heading">
        {t("Ignored File Types")}
        <Tooltip.Root delayDuration={100}>
          <Tooltip.Trigger className="icon-button settings-info" aria-label={t("default ignored extensions")}>
            <Info size={14} />
          </Tooltip.Trigger>
          <Tooltip.Portal>
            <Tooltip.Content className="tooltip" side="top">
              <div>{t("default ignored extensions")}</div>
              {ALWAYS_IGNORED.map((row) => (
                <div key={row[0]}>{row.join("  ")}</div>
              ))}
            </Tooltip.Content>
          </Tooltip.Portal>
        </Tooltip.Root>
      </h3>
      <p className="settings-description">{t("Ignored File Types description")}</p>
      <IgnoredTypesEditor />
    </section>
  );
}
