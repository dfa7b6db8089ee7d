import { invokeCommand } from "../shell/commands";
import { AppEvent, emitToAll } from "../shell/events";
import { lastComponent, parentFolder, joinPaths } from "../shell/paths";
import { closeWindow, focusWindow, windowLabels } from "../shell/windows";

const MAIN_WINDOW = "main";
const COMPARE_WINDOW_PREFIX = "compare-commit";

/** Full mode: opens or shows the main window (on the project's page when one is given). */
export async function switchToMain(projectId?: string, setupArgs?: string): Promise<void> {
  await invokeCommand("switch_to_main_mode", { projectId, setupArgs });
}

/**
 * Mini mode: the mini window when expanded, else the entry strip. Comparison
 * windows close first: the switch closes the main window, and with it this
 * page when it asks from there, so nothing after the switch would run. The
 * switch is not waited for and its failure is not reported.
 */
export async function switchToMini(expanded: boolean, projectId?: string): Promise<void> {
  try {
    const labels = await windowLabels();
    await Promise.all(labels.filter((label) => label.startsWith(COMPARE_WINDOW_PREFIX)).map(closeWindow));
  } catch (error) {
    console.error("closing the comparison windows failed", error);
  }
  invokeCommand("switch_to_mini_mode", { expanded, projectId }).catch((error) => console.error("switch_to_mini_mode failed", error));
}

/** Brings the user back to the mode they were in: the main window if it exists, else the mini window. */
export async function showCurrentMode(): Promise<void> {
  if ((await windowLabels()).includes(MAIN_WINDOW)) {
    await switchToMain();
  } else {
    await switchToMini(true);
  }
}

/**
 * Asks the main window to open its Create Project dialog for a folder. An open
 * main window is told through the "create_project" event; otherwise it is
 * opened with setup arguments that carry the request.
 */
export async function requestCreateProject(folder: string): Promise<void> {
  if ((await windowLabels()).includes(MAIN_WINDOW)) {
    await focusWindow(MAIN_WINDOW);
    await emitToAll(AppEvent.createProject, folder);
  } else {
    await switchToMain(undefined, `create_project ${folder}`);
  }
}

/** The folder shown by the foreground file-manager window, "" when none or on any failure. */
export async function getActiveFolder(): Promise<string> {
  try {
    const folder = await invokeCommand("get_active_folder");
    const parent = await parentFolder(folder);
    const name = await lastComponent(folder);
    return parent ? await joinPaths(parent, name) : name;
  } catch (error) {
    console.error("getActiveFolder error", error);
    return "";
  }
}
