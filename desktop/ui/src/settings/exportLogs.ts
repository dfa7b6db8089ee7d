import { callNative } from "../shell/bridge";
import { invokeCommand } from "../shell/commands";

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** Local date and time as "20260314-090502". */
export function logExportStamp(date: Date): string {
  const day = `${String(date.getFullYear()).padStart(4, "0")}${twoDigits(date.getMonth() + 1)}${twoDigits(date.getDate())}`;
  const time = `${twoDigits(date.getHours())}${twoDigits(date.getMinutes())}${twoDigits(date.getSeconds())}`;
  return `${day}-${time}`;
}

/**
 * Copies the log folder to a folder the user names in a save dialog, by
 * default a dated one in the downloads folder. Answers the chosen path, or
 * undefined when the user cancels; rejects when a step fails.
 */
export async function exportLogs(now: Date = new Date()): Promise<string | undefined> {
  const logDir = await invokeCommand("get_log_dir");
  const downloads = (await callNative("plugin:path|download_dir")) as string;
  const target = (await callNative("plugin:dialog|save", { title: "", defaultPath: `${downloads}/logs-${logExportStamp(now)}` })) as string | null;
  if (!target) return undefined;
  await invokeCommand("copy_dir", { sourcePath: logDir, targetPath: target });
  return target;
}
