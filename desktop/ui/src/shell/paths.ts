import { callNative } from "./bridge";

/** Path and file queries answered by the shell, which knows the system's path rules. */

export async function parentFolder(path: string): Promise<string> {
  return (await callNative("plugin:path|dirname", { path })) as string;
}

export async function lastComponent(path: string): Promise<string> {
  return (await callNative("plugin:path|basename", { path })) as string;
}

export async function joinPaths(...paths: string[]): Promise<string> {
  return (await callNative("plugin:path|join", { paths })) as string;
}

/** Whether a file exists below the application's resource folder. */
export async function resourceExists(path: string): Promise<boolean> {
  return (await callNative("plugin:fs|exists", { path, baseDir: "resource" })) === true;
}

export async function isAbsolutePath(path: string): Promise<boolean> {
  return (await callNative("plugin:path|is_absolute", { path })) === true;
}
