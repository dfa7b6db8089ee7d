import * as Checkbox from "@radix-ui/react-checkbox";
import { Check } from "lucide-react";
import { useTranslation } from "react-i18next";

export function SyncFolderNameBox({ checked, onChange }: { checked: boolean; onChange: (checked: boolean) => void }) {
  const { t } = useTranslation();
  return (
    <label className="checkbox-label">
      <Checkbox.Root className="checkbox" checked={checked} onCheckedChange={(value) => onChange(value === true)}>
        <Checkbox.Indicator>
          <Check size={12} />
        </Checkbox.Indicator>
      </Checkbox.Root>
      {t("Synchronizing changes to project folder names")}
    </label>
  );
}
