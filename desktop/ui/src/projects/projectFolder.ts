import { callNative } from "../shell/bridge";
import { CommandFailure } from "../shell/commandFailure";

/** Text shown when the system would not rename a project's folder for a reason the user can fix. */
export const RENAME_REFUSED_KEY = "Rename failed: insufficient permission or a folder with that name exists";

const USER_FIXABLE_KINDS = new Set(["permission", "exists", "busy"]);

/**
 * The failure text of a folder rename: refusals the user can fix (access,
 * a folder of that name, a folder in use; on Windows "os error 5") become
 * one translated text, other failures pass through unchanged.
 */
export function renameFailureText(failure: unknown, t: (key: string) => string): unknown {
  if (!(failure instanceof CommandFailure)) return failure;
  const kind = /^project_folder: (\w+):/.exec(failure.text)?.[1];
  if ((kind && USER_FIXABLE_KINDS.has(kind)) || failure.text.includes("os error 5")) return t(RENAME_REFUSED_KEY);
  return failure;
}

/** Renames a picked or registered project folder to a sibling path that does not exist yet. */
export async function renameProjectDir(from: string, to: string): Promise<void> {
  await callNative("plugin:project_folder|rename_project_dir", { from, to });
}
