import type { Project } from "../records/records";
import { getSetting } from "../settings/settings";
import { invokeCommand } from "../shell/commands";
import { platform } from "../shell/platform";
import { moveCover, removeCover } from "./covers";
import { renameProjectDir } from "./projectFolder";
import { systemPaths } from "./projectPaths";

/** Unlinks a project (its record and history, never the user's files) and removes its cover. */
export async function removeProject(id: string): Promise<void> {
  await invokeCommand("delete_project", { id });
  await removeCover(id).catch((error) => console.error("removing the cover failed", error));
}

/**
 * Drops the record of a project that now lives under another id. Unlinking
 * deletes the history in the old location, so the record stays when that
 * folder exists again (a drive mounted anew): two records lose nothing, a
 * deleted history cannot be brought back. The same id is the same record.
 */
export async function dropReplacedRecord(oldId: string, newId: string, keepCover: boolean): Promise<void> {
  if (oldId === newId) return;
  const old = await invokeCommand("get_project", { id: oldId });
  if (old.location_existing) {
    console.error("the replaced project's folder exists again; its record stays", old.location);
    return;
  }
  if (keepCover) await moveCover(oldId, newId).catch((error) => console.error("moving the cover failed", error));
  await removeProject(oldId);
}

function samePath(a: string, b: string): boolean {
  const paths = systemPaths();
  const [x, y] = [paths.normalize(a), paths.normalize(b)];
  return platform() === "win32" ? x.toLowerCase() === y.toLowerCase() : x === y;
}

/**
 * Renames a project; with `renameFolder` its folder on disk takes the name
 * too. Answers the project's id afterwards, which changes with the folder.
 * The folder's metadata moves with it, so the project is registered anew at
 * the new place before the old record goes, and a failed registration puts
 * the folder's old name back. A folder that already has the name is left alone.
 */
export async function renameProject(id: string, name: string, renameFolder: boolean): Promise<string> {
  if (renameFolder) {
    const project = await invokeCommand("get_project", { id });
    const paths = systemPaths();
    const renamed = paths.join(paths.dirname(project.location), name);
    if (!samePath(renamed, project.location)) return moveProject(project, renamed, name);
  }
  await invokeCommand("rename_project", { id, name });
  return id;
}

async function moveProject(project: Project, renamed: string, name: string): Promise<string> {
  await renameProjectDir(project.location, renamed);
  let newId: string;
  try {
    newId = await invokeCommand("initialize_repository", { directory: renamed, name });
  } catch (failure) {
    await renameProjectDir(renamed, project.location).catch((error) => console.error("renaming the folder back failed", error));
    throw failure;
  }
  await dropReplacedRecord(project.id, newId, true);
  return newId;
}

/**
 * Links a folder as a project: registers it (answering the new id), then
 * applies the ignored file types of the settings to it.
 */
export async function linkProject(folder: string, name: string): Promise<string> {
  const id = await invokeCommand("initialize_repository", { directory: folder, name: name === "" ? undefined : name });
  const fileTypes = (await getSetting("ignored_file_types")) ?? [];
  await invokeCommand("update_ignore", { directories: [folder], fileTypes });
  return id;
}
