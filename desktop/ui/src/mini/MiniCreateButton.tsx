import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { showMessage, reportFailure } from "../notify/notifications";
import { checkProjectPath } from "../projects/projectPathCheck";
import { systemPaths } from "../projects/projectPaths";
import { getSetting } from "../settings/settings";
import { invokeCommand } from "../shell/commands";
import { AppEvent, emitToAll } from "../shell/events";
import { Hint } from "../ui/Hint";
import { miniPathCheckText } from "./miniPathCheckText";

export const MINI_CREATE_BUTTON_ID = "mini-create-project-button";

/**
 * Projects linked here get the ignored file types of the settings as well,
 * like those made in the main window; a failure there leaves the project
 * linked and is only logged.
 */
async function applyIgnoredTypes(folder: string): Promise<void> {
  try {
    const fileTypes = (await getSetting("ignored_file_types")) ?? [];
    if (fileTypes.length > 0) await invokeCommand("update_ignore", { directories: [folder], fileTypes });
  } catch (error) {
    console.error("applying the ignored file types failed", error);
  }
}

interface MiniCreateButtonProps {
  folder: string;
  linked: readonly string[];
  shortcut: string;
}

/** Links the file manager's folder as a project, named after the folder. */
export function MiniCreateButton({ folder, linked, shortcut }: MiniCreateButtonProps) {
  const { t } = useTranslation();
  const [result, setResult] = useState("");
  // eslint-disable-next-line react-hooks/set-state-in-effect -- the result of one folder is not shown for the next
  useEffect(() => setResult(""), [folder]);

  const create = async () => {
    const check = checkProjectPath(systemPaths(), folder, linked);
    setResult(miniPathCheckText(check, t));
    if (check?.code !== "OK") return;
    try {
      await invokeCommand("initialize_repository", { directory: folder });
    } catch (failure) {
      reportFailure(failure);
      return;
    }
    await applyIgnoredTypes(folder);
    showMessage("success", t("Create project successful"));
    await emitToAll(AppEvent.refreshProjects, {}).catch((error) => console.error("refresh_projects failed", error));
  };

  return (
    <div className="mini-create">
      <Hint content={shortcut} delay={300}>
        <button id={MINI_CREATE_BUTTON_ID} className="button primary" onClick={() => void create()}>
          {t("Create Project")}
        </button>
      </Hint>
      {result && <p className="mini-create-result">{result}</p>}
    </div>
  );
}
