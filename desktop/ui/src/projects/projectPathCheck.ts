import type { PathFlavour } from "./projectPaths";

export type ProjectPathAvailabilityCode = "OK" | "ALREADY_EXIST" | "PARENT_EXIST" | "CHILDREN_EXIST" | "ROOT" | "IS_WINDOWS_ROOT";

export interface ProjectPathCheck {
  code: ProjectPathAvailabilityCode;
  /** The linked locations in conflict, in list order; only for PARENT_EXIST and CHILDREN_EXIST. */
  paths?: string[];
}

// "D:\work\" names the same folder as "D:\work"; a root keeps its separator.
function withoutTrailingSeparator(paths: PathFlavour, path: string): string {
  return path.endsWith(paths.sep) && paths.dirname(path) !== path ? path.slice(0, -1) : path;
}

/**
 * Whether `inner` lies below `outer`: after normalising both, `inner` starts
 * with `outer` and goes on after a separator. Equal paths are not inside
 * each other. Names are compared as text, letter case included.
 */
export function isInsideFolder(paths: PathFlavour, outer: string, inner: string): boolean {
  const outerPath = withoutTrailingSeparator(paths, paths.normalize(outer));
  const innerPath = withoutTrailingSeparator(paths, paths.normalize(inner));
  if (outerPath === innerPath || !innerPath.startsWith(outerPath)) return false;
  return outerPath.endsWith(paths.sep) || innerPath.slice(outerPath.length).startsWith(paths.sep);
}

const WINDOWS_DRIVE_ROOT = /^[A-Z]:\\$/;

/**
 * Whether a folder may become a project next to the linked ones; the first
 * rule that matches decides. Nothing for an empty folder.
 */
export function checkProjectPath(paths: PathFlavour, folder: string, linked: readonly string[]): ProjectPathCheck | undefined {
  if (folder === "") return undefined;
  if (WINDOWS_DRIVE_ROOT.test(folder)) return { code: "IS_WINDOWS_ROOT" };
  // A root is its own parent ("/" here); the shell's path service once answered "." for it.
  const parent = paths.dirname(folder);
  if (parent === "." || paths.normalize(parent) === paths.normalize(folder)) return { code: "ROOT" };
  if (linked.includes(folder)) return { code: "ALREADY_EXIST" };
  const parents = linked.filter((location) => isInsideFolder(paths, location, folder));
  if (parents.length > 0) return { code: "PARENT_EXIST", paths: parents };
  const children = linked.filter((location) => isInsideFolder(paths, folder, location));
  if (children.length > 0) return { code: "CHILDREN_EXIST", paths: children };
  return { code: "OK" };
}

const FORBIDDEN_NAME_CHARACTERS = /[\\/:*?"<>|]/;
const RESERVED_WINDOWS_NAMES = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\..*)?$/i;

/** Why a typed project name is refused, as a translation key; undefined when it is fine. */
export function projectNameProblem(name: string): string | undefined {
  if (name.trim() === "") return "Please enter the project name";
  if (FORBIDDEN_NAME_CHARACTERS.test(name)) return "The name cannot contain special characters '\\ / : * ? \" <> |'";
  return undefined;
}

/**
 * Why a name cannot become a folder's new name: the rules of a typed name
 * plus names that would not stay a sibling folder or that Windows refuses.
 */
export function folderNameProblem(name: string): string | undefined {
  const problem = projectNameProblem(name);
  if (problem) return problem;
  if (name === "." || name === ".." || /[. ]$/.test(name) || RESERVED_WINDOWS_NAMES.test(name) || name.includes("\0")) {
    return "This name cannot be used as a folder name";
  }
  return undefined;
}
