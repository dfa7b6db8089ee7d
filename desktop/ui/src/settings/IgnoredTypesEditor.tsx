import { Trash2 } from "lucide-react";
import { useEffect, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { showToast } from "../notify/notifications";
import { invokeCommand } from "../shell/commands";
import { useAppSelector } from "../state/store";
import { isComposing } from "../ui/keyboard";
import { checkIgnoredType, MAX_IGNORED_TYPE_LENGTH, withoutType } from "./ignoredTypes";
import { getSetting, setSetting } from "./settings";
import { selectProjects } from "../state/projectListSlice";

/**
 * The user's ignored file types. Every change is stored and sent to all
 * projects whose folder is there: a missing folder would only make the
 * native side fail for it.
 */
export function IgnoredTypesEditor() {
  const { t } = useTranslation();
  const [types, setTypes] = useState<string[]>([]);
  const [typed, setTyped] = useState("");
  const projects = useAppSelector(selectProjects);

  useEffect(() => {
    let live = true;
    getSetting("ignored_file_types").then(
      (stored) => live && setTypes(Array.isArray(stored) ? stored : []),
      (error) => console.error("reading the ignored file types failed", error),
    );
    return () => {
      live = false;
    };
  }, []);

  const store = async (next: string[]) => {
    setTypes(next);
    await setSetting("ignored_file_types", next);
    const directories = projects.filter((project) => project.location_existing).map((project) => project.location);
    invokeCommand("update_ignore", { directories, fileTypes: next }).catch((error) => console.error("update_ignore failed", error));
  };

  const add = () => {
    const check = checkIgnoredType(typed, types);
    if (check === "empty") return;
    setTyped("");
    if (check === "too_long") showToast({ title: t("Max length is 20 characters"), destructive: true });
    else if (check === "duplicate") showToast({ title: `${typed} ${t("already added")}` });
    else if (check === "invalid") showToast({ title: t("Invalid input extension"), destructive: true });
    else void store([...types, typed]).catch((error) => console.error("storing the ignored file types failed", error));
  };

  const remove = (type: string) => {
    void store(withoutType(types, type)).catch((error) => console.error("storing the ignored file types failed", error));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !isComposing(event)) add();
  };

  return (
    <div className="ignored-types-editor">
      <ul className="ignored-types-list">
        {types.map((type, index) => (
          <li key={`${type}-${index}`} className="ignored-type-row">
            <span>{type}</span>
            <button className="icon-button ignored-type-delete" aria-label={`delete ${type}`} onClick={() => remove(type)}>
              <Trash2 size={14} />
            </button>
          </li>
        ))}
      </ul>
      <div className="ignored-types-add">
        <input
          className="text-field"
          maxLength={MAX_IGNORED_TYPE_LENGTH}
          placeholder={t("Add Ignored File Type placeholder")}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button className="button" onClick={add}>
          {t("Add Ignored File Type")}
        </button>
      </div>
    </div>
  );
}
