import type { Project } from "../records/records";
import { invokeCommand } from "../shell/commands";

/**
 * Opens a project's repository when a page shows it: reads the project, opens
 * its repository and clears lock files left by a killed run (not waited for,
 * its failure ignored). A failure of the first two runs `onFailure`.
 *
 *   void openProject(projectId, () => showMessage("error", t(PROJECT_ACCESS_ERROR)));
 */
export const PROJECT_ACCESS_ERROR = "Project access error: the folder may have been deleted or is not linked";

export async function openProject(projectId: string, onFailure: (failure: unknown) => void): Promise<void> {
  let project: Project;
  try {
    project = await invokeCommand("get_project", { id: projectId });
    await invokeCommand("open_repository", { directory: project.location });
  } catch (failure) {
    console.error("opening the project failed", failure);
    onFailure(failure);
    return;
  }
  invokeCommand("cleanup_lock_files", { directory: project.location }).catch(() => {});
}
