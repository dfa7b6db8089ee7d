export const MAX_IGNORED_TYPE_LENGTH = 20;

/** What adding a typed file type to the list comes to, in the order the rules are tried. */
export type IgnoredTypeCheck = "empty" | "too_long" | "duplicate" | "invalid" | "accepted";

// A dot and word characters only: the type becomes a line of each project's rule file.
const FILE_TYPE = /^\.\w+$/;

export function checkIgnoredType(text: string, list: readonly string[]): IgnoredTypeCheck {
  if (!text) return "empty";
  if (text.length > MAX_IGNORED_TYPE_LENGTH) return "too_long";
  // The rules match file names without regard to case, so ".Tmp" repeats ".tMP".
  const lowered = text.toLowerCase();
  if (list.some((listed) => listed.toLowerCase() === lowered)) return "duplicate";
  if (!FILE_TYPE.test(text)) return "invalid";
  return "accepted";
}

export function withoutType(list: readonly string[], text: string): string[] {
  return list.filter((listed) => listed !== text);
}
