import type { Project } from "../records/records";
import { invokeCommand } from "../shell/commands";
import type { SortKey } from "../storage/webStorage";

const nameCollator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function compareProjects(key: SortKey): (a: Project, b: Project) => number {
  if (key === "name") return (a, b) => nameCollator.compare(a.name, b.name);
  // Newest first; a project never changed counts as changed at 0 and comes last.
  return (a, b) => (b.last_modified ?? 0) - (a.last_modified ?? 0);
}

/** Sorts a copy; equal projects keep the order they came in. */
export function sortProjects(projects: readonly Project[], key: SortKey, reverse: boolean): Project[] {
  const compare = compareProjects(key);
  return [...projects].sort(reverse ? (a, b) => -compare(a, b) : compare);
}

export async function loadProjects(key: SortKey, reverse: boolean): Promise<Project[]> {
  const projects = await invokeCommand("get_projects");
  return sortProjects(projects ?? [], key, reverse);
}
