import type { ProjectPathCheck } from "../projects/projectPathCheck";

/**
 * What the mini window says under its create button: the code's text, then
 * the first linked path and, with more, how many there are.
 */
export function miniPathCheckText(check: ProjectPathCheck | undefined, t: (key: string) => string): string {
  if (!check) return "";
  let text = t(`ProjectPathAvailabilityCode.${check.code}`);
  const paths = check.paths ?? [];
  if (paths.length > 0) {
    text += `${t("The linked paths are")} "${paths[0]}" `;
    if (paths.length > 1) text += `${t("and")}${paths.length}${t("other paths")}`;
  }
  return text;
}
