import { followsWindowsRules } from "../shell/platform";

/** The two global shortcuts and their accelerator texts ("Ctrl+Shift+S"). */
export type ShortcutName = "create_commit" | "create_project";
export type Shortcuts = Record<ShortcutName, string>;

export const SHORTCUT_NAMES: readonly ShortcutName[] = ["create_commit", "create_project"];

export function defaultShortcuts(): Shortcuts {
  const modifier = followsWindowsRules() ? "Ctrl" : "Command";
  return {
    create_commit: `${modifier}+Shift+S`,
    create_project: `${modifier}+Shift+N`,
  };
}

/**
 * Lays the stored entries over the defaults, entry by entry: a stored text
 * wins, also an empty one (a shortcut the user cleared). A stored value that
 * is not an object counts as empty, and entries that are not texts as absent.
 */
export function mergeShortcuts(stored: unknown, defaults: Shortcuts): Record<string, string> {
  const merged: Record<string, string> = { ...defaults };
  if (stored !== null && typeof stored === "object" && !Array.isArray(stored)) {
    for (const [name, accelerator] of Object.entries(stored)) {
      if (typeof accelerator === "string") merged[name] = accelerator;
    }
  }
  return merged;
}

export function sameShortcuts(stored: unknown, merged: Record<string, string>): boolean {
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return false;
  const storedEntries = Object.entries(stored);
  return storedEntries.length === Object.keys(merged).length && storedEntries.every(([name, accelerator]) => merged[name] === accelerator);
}

/** The accelerator as the commit button and the recorder show it: "Command" as "⌘". */
export function acceleratorForDisplay(accelerator: string): string {
  return accelerator.replace(/Command/g, "⌘");
}
