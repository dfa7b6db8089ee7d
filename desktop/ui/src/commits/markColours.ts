/** The colour marks a commit can carry, and the colours the interface draws them in. */

export type MarkName = "red" | "yellow" | "green";

export const MARK_NAMES: readonly MarkName[] = ["red", "yellow", "green"];

/** Drawing colours; the colours stored with a mark are not used for drawing. */
export const MARK_COLOURS: Record<MarkName, string> = {
  red: "#FF2600",
  yellow: "#FF9E00",
  green: "#01C99E",
};

export function isMarkName(name: unknown): name is MarkName {
  return typeof name === "string" && (MARK_NAMES as readonly string[]).includes(name);
}
