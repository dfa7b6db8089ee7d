import { callNative } from "../shell/bridge";
import { invokeCommand } from "../shell/commands";
import { systemPaths } from "./projectPaths";

/** The default cover, shown while a project has none that can be read. */
export const DEFAULT_COVER = "/assets/default_cover-711983dc.svg";

export async function coversFolder(): Promise<string> {
  return invokeCommand("get_project_covers_folder");
}

export function coverFile(folder: string, id: string): string {
  return systemPaths().join(folder, `${id}.png`);
}

/** How the page shows a local file: the shell's asset address, each part of the path percent-encoded. */
export function assetAddress(path: string): string {
  const encoded = path.split("/").map(encodeURIComponent).join("/");
  return `asset://localhost${encoded.startsWith("/") ? "" : "/"}${encoded}`;
}

export async function removeCover(id: string): Promise<void> {
  await callNative("plugin:fs|remove", { path: coverFile(await coversFolder(), id) });
}

/** Gives the cover of one project id to another (a project registered anew under another id). */
export async function moveCover(fromId: string, toId: string): Promise<void> {
  const folder = await coversFolder();
  const from = coverFile(folder, fromId);
  if (!(await callNative("plugin:fs|exists", { path: from }))) return;
  const to = coverFile(folder, toId);
  await callNative("plugin:fs|remove", { path: to });
  await callNative("plugin:fs|rename", { from, to });
}

function base64Of(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/** Writes a project's cover whole, replacing the one there. */
export async function writeCover(id: string, png: Blob): Promise<void> {
  const bytes = new Uint8Array(await png.arrayBuffer());
  await callNative("plugin:fs|write_file", { path: coverFile(await coversFolder(), id), data: base64Of(bytes) });
}

const IMAGE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  svg: "image/svg+xml",
  gif: "image/gif",
  webp: "image/webp",
};

/**
 * Asks the user for an image and reads it once, natively: the page gets its
 * own copy as a blob address, so a canvas may read it back (an image of
 * another origin would taint the canvas). Nothing when no file was chosen.
 */
export async function pickImage(title: string, filterName: string): Promise<string | undefined> {
  const chosen = await callNative("plugin:dialog|open", {
    directory: false,
    title,
    filters: [{ name: filterName, extensions: Object.keys(IMAGE_TYPES) }],
  });
  if (typeof chosen !== "string" || chosen === "") {
    console.log("No file selected");
    return undefined;
  }
  const data = (await callNative("plugin:fs|read_file", { path: chosen })) as string;
  const extension = chosen.slice(chosen.lastIndexOf(".") + 1).toLowerCase();
  const blob = new Blob([bytesOf(data)], { type: IMAGE_TYPES[extension] ?? "application/octet-stream" });
  return URL.createObjectURL(blob);
}
