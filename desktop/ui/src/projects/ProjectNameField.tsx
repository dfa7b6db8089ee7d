import { useTranslation } from "react-i18next";
import { isComposing } from "../ui/keyboard";

// The name row of the create and rename dialogs. The Enter that confirms an input method's text
// must not also submit the dialog with half a name.
export function ProjectNameField({ value, onChange }: { value: string; onChange: (name: string) => void }) {
  const { t } = useTranslation();
  return (
    <label className="form-row">
      <span className="form-label">{t("Project Name")}</span>
      <input
        className="text-field"
        autoFocus
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && isComposing(event)) event.preventDefault();
        }}
      />
    </label>
  );
}
