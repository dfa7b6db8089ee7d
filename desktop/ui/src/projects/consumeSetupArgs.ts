import { CREATE_PROJECT_BUTTON_ID } from "../frame/useCreateProjectRequests";
import { parseSetupArgs, repairTrailingQuote } from "../setup/setupArgs";
import { SessionKey } from "../storage/webStorage";
import { waitForElement } from "../ui/waitForElement";

/**
 * The setup arguments that opened the main window: "create_project <folder>"
 * is taken (once) and opens the Create Project dialog with that folder
 * through the title bar's button. Other commands stay for whoever knows them.
 */
export async function consumeSetupArgs(): Promise<void> {
  const text = sessionStorage.getItem(SessionKey.setupArgs);
  if (text === null) return;
  const { command, payload } = parseSetupArgs(text);
  if (command !== "create_project") return;
  const folder = repairTrailingQuote(payload);
  sessionStorage.removeItem(SessionKey.setupArgs);
  const button = await waitForElement(CREATE_PROJECT_BUTTON_ID);
  if (!button) return;
  if (folder) sessionStorage.setItem(SessionKey.createProjectLocation, folder);
  button.click();
}
