import { requestCreateProject } from "../modes/windowModes";
import { platform } from "../shell/platform";

/** Setup arguments: a command word, one space and a payload ("create_project D:\work"). */
export interface SetupArgs {
  command: string;
  /** "" when the text has no space. */
  payload: string;
}

export function parseSetupArgs(text: string): SetupArgs {
  const space = text.indexOf(" ");
  if (space < 0) return { command: text, payload: "" };
  return { command: text.slice(0, space), payload: text.slice(space + 1) };
}

/**
 * A drive root passed through the quoted context-menu command line of Windows
 * arrives as `C:"`: the closing quote took the place of the backslash. Puts it
 * back there only; on Linux a folder's name may end with a quote.
 */
export function repairTrailingQuote(path: string, onPlatform: string = platform()): string {
  if (onPlatform !== "win32") return path;
  return path.endsWith('"') ? `${path.slice(0, -1)}\\` : path;
}

/** A second launch handed over setup arguments: act on the commands this program knows. */
export async function handleSetupArgsChange(payload: unknown): Promise<void> {
  const text = (payload as { setup_args?: unknown } | null)?.setup_args;
  if (typeof text !== "string") return;
  const { command, payload: argument } = parseSetupArgs(text);
  if (command === "create_project") await requestCreateProject(repairTrailingQuote(argument));
}
