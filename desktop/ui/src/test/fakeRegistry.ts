import type { Project } from "../records/records";
import { FailureReply, type FakeShell } from "./fakeShell";

/**
 * The project commands and the file services the project list needs, over
 * an in-memory registry and folder tree with POSIX paths. Ids follow the
 * location ("/home/u/a" is "id_home_u_a"), so a folder registered anew gets a
 * new id as it does natively.
 */
export interface FakeRegistry {
  projects: Project[];
  /** Folders that exist. */
  folders: Set<string>;
  /** Files of the covers folder by name. */
  covers: Map<string, string>;
  /** Set to make the next registration fail with this text. */
  failRegistration?: string;
  /** Set to make folder renames fail with this text. */
  failFolderRename?: string;
  /** What the folder chooser answers next (null: cancelled). */
  chooseFolder: string | null;
}

export const COVERS = "/data/projects_covers";

const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

export const idOf = (location: string) => `id${location.replaceAll("/", "_")}`;

export function answerRegistry(shell: FakeShell, projects: Project[], folders: string[] = []): FakeRegistry {
  const registry: FakeRegistry = {
    projects: projects.map((project) => ({ ...project })),
    folders: new Set([...folders, ...projects.filter((p) => p.location_existing).map((p) => p.location)]),
    covers: new Map(),
    chooseFolder: null,
  };
  const find = (id: unknown) => {
    const project = registry.projects.find((candidate) => candidate.id === id);
    if (!project) throw new FailureReply("No such file or directory (os error 2)");
    return project;
  };
  const withExistence = (project: Project) => ({ ...project, location_existing: registry.folders.has(project.location) });
  shell.on("get_projects", () => registry.projects.map(withExistence));
  shell.on("get_project", ({ id }) => withExistence(find(id)));
  shell.on("get_project_covers_folder", () => COVERS);
  shell.on("cleanup_log_files", () => null);
  shell.on("update_ignore", () => null);
  shell.on("rename_project", ({ id, name }) => {
    find(id).name = String(name);
    return null;
  });
  shell.on("delete_project", ({ id }) => {
    find(id);
    registry.projects = registry.projects.filter((project) => project.id !== id);
    return null;
  });
  shell.on("initialize_repository", ({ directory, name }) => {
    if (registry.failRegistration) throw new FailureReply(registry.failRegistration);
    const location = String(directory);
    const id = idOf(location);
    registry.projects = registry.projects.filter((project) => project.id !== id);
    registry.projects.push({ id, location, name: String(name ?? baseName(location)), last_modified: null, location_existing: true, description: "" });
    registry.folders.add(location);
    return id;
  });
  shell.on("plugin:dialog|open", () => registry.chooseFolder);
  shell.on("plugin:project_folder|rename_project_dir", ({ from, to }) => {
    if (registry.failFolderRename) throw new FailureReply(registry.failFolderRename);
    if (!registry.folders.has(String(from))) throw new FailureReply("project_folder: not_found: no folder");
    if (registry.folders.has(String(to))) throw new FailureReply("project_folder: exists: File exists (os error 17)");
    registry.folders.delete(String(from));
    registry.folders.add(String(to));
    return null;
  });
  const coverName = (path: unknown) => {
    const text = String(path);
    if (!text.startsWith(`${COVERS}/`)) throw new FailureReply(`path not allowed: ${text}`);
    return baseName(text);
  };
  shell.on("plugin:fs|exists", ({ path }) => registry.covers.has(coverName(path)));
  shell.on("plugin:fs|remove", ({ path }) => registry.covers.delete(coverName(path)));
  shell.on("plugin:fs|rename", ({ from, to }) => {
    const data = registry.covers.get(coverName(from));
    if (data === undefined || registry.covers.has(coverName(to))) throw new FailureReply("fs: cannot rename");
    registry.covers.delete(coverName(from));
    registry.covers.set(coverName(to), data);
    return null;
  });
  return registry;
}
