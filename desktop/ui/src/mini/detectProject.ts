import { useEffect, useRef, useState } from "react";
import { getActiveFolder } from "../modes/windowModes";
import type { Project } from "../records/records";
import { isAbsolutePath } from "../shell/paths";

/** How long after each answer the file manager's folder is asked for again. */
export const FOLDER_POLL_DELAY_MS = 1000;

/**
 * The project that a folder belongs to, given the one detected before.
 *
 * The first project in list order whose location equals the folder, or, for
 * an absolute folder, is a text prefix of it: "/work/ab" also claims
 * "/work/abc" (kept as the file manager integration always matched).
 * A match with the id of the current project keeps the current record. An
 * empty folder (no file-manager window) keeps the current project. A forced
 * id that names a listed project wins over the folder.
 */
export function detectedProject(
  projects: readonly Project[],
  folder: string,
  folderIsAbsolute: boolean,
  current: Project | null,
  forcedId: string | null,
): Project | null {
  let detected = current;
  if (folder !== "") {
    const match = projects.find((project) => project.location === folder || (folderIsAbsolute && folder.startsWith(project.location)));
    detected = match && current && match.id === current.id ? current : (match ?? null);
  }
  const forced = forcedId === null ? undefined : projects.find((project) => project.id === forcedId);
  return forced ?? detected;
}

/**
 * Follows the folder of the file manager: asks for it again 1 s after each
 * answer for as long as the view lives. Undefined before the first answer.
 */
export function useActiveFolder(): string | undefined {
  const [folder, setFolder] = useState<string>();
  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const poll = async () => {
      const answer = await getActiveFolder();
      if (!live) return;
      setFolder(answer);
      timer = setTimeout(() => void poll(), FOLDER_POLL_DELAY_MS);
    };
    void poll();
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, []);
  return folder;
}

/**
 * The project of `folder` among `projects`; matching runs again whenever the
 * folder, the list or the forced id changes.
 */
export function useMatchedProject(projects: readonly Project[], folder: string | undefined, forcedId: string | null): Project | null {
  const [project, setProject] = useState<Project | null>(null);
  const latest = useRef(0);
  useEffect(() => {
    const run = ++latest.current;
    const shown = folder ?? "";
    const absolute = shown === "" ? Promise.resolve(false) : isAbsolutePath(shown).catch(() => false);
    void absolute.then((isAbsolute) => {
      if (run === latest.current) setProject((current) => detectedProject(projects, shown, isAbsolute, current, forcedId));
    });
  }, [folder, projects, forcedId]);
  return project;
}

/** The project of the file manager's folder among `projects`, and that folder. */
export function useDetectProject(projects: readonly Project[], forcedId: string | null = null) {
  const folder = useActiveFolder();
  const project = useMatchedProject(projects, folder, forcedId);
  return { project, folder };
}
