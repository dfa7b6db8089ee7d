import { useTranslation } from "react-i18next";
import { setShortcut } from "./settings";
import type { ShortcutName } from "./shortcuts";
import { ShortcutRecorder } from "./ShortcutRecorder";
import { useSetting } from "./useSetting";

const ROWS: { name: ShortcutName; label: string; other: ShortcutName }[] = [
  { name: "create_commit", label: "Create Commit", other: "create_project" },
  { name: "create_project", label: "Create Project", other: "create_commit" },
];

/** One recorder per global shortcut; every value a recorder takes is stored at once. */
export function ShortcutsSection() {
  const { t } = useTranslation();
  const shortcuts = useSetting("shortcuts");
  const store = (name: ShortcutName, accelerator: string) => {
    setShortcut(name, accelerator).catch((error) => console.error(`storing shortcut ${name} failed`, error));
  };
  return (
    <section className="settings-section">
      <h3 className="settings-heading">{t("Shortcuts")}</h3>
      {shortcuts &&
        ROWS.map(({ name, label, other }) => (
          <div key={name} className="settings-row">
            <span className="settings-label">{t(label)}</span>
            <ShortcutRecorder
              label={t(label)}
              initialAccelerator={shortcuts[name] ?? ""}
              isDuplicate={(accelerator) => shortcuts[other] === accelerator}
              onChange={(accelerator) => {
                if (accelerator !== shortcuts[name]) store(name, accelerator);
              }}
            />
          </div>
        ))}
    </section>
  );
}
