import { useEffect } from "react";
import { useNavigate } from "react-router";
import { getActiveFolder } from "../modes/windowModes";
import { AppEvent, listenEvent } from "../shell/events";
import { SessionKey } from "../storage/webStorage";
import { waitForElement } from "../ui/waitForElement";

export const CREATE_PROJECT_BUTTON_ID = "create-project-button";

/**
 * Opens the Create Project dialog for a folder, through the title bar's create
 * button once the project list shows it. The folder is the requested one,
 * else the one the file manager shows; without either nothing is preset.
 * A button that does not appear within 5 s drops the request.
 */
export async function openCreateProjectFor(folder: unknown): Promise<void> {
  const button = await waitForElement(CREATE_PROJECT_BUTTON_ID);
  if (!button) return;
  const location = typeof folder === "string" && folder !== "" ? folder : await getActiveFolder();
  if (location) sessionStorage.setItem(SessionKey.createProjectLocation, location);
  button.click();
}

/** Takes over the global "create_project" event for the main window. */
export function useCreateProjectRequests(): void {
  const navigate = useNavigate();
  useEffect(
    () =>
      listenEvent(AppEvent.createProject, (payload) => {
        console.log("create_project event.payload", payload);
        void navigate("/");
        void openCreateProjectFor(payload);
      }),
    [navigate],
  );
}
