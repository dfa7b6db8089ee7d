import { platform } from "../shell/platform";

/**
 * Path rules of the two systems, as pure functions: the project checks run
 * on every keystroke and must agree with each other, so they do not ask the
 * shell. Both flavours follow Node's `path.win32` and `path.posix`.
 */
export interface PathFlavour {
  sep: "\\" | "/";
  normalize(path: string): string;
  dirname(path: string): string;
  basename(path: string): string;
  join(...parts: string[]): string;
}

interface SplitRoot {
  /** "C:", "\\\\server\\share" or "" */
  device: string;
  absolute: boolean;
  rest: string;
}

function resolveSegments(rest: string, sep: string, absolute: boolean): string {
  const out: string[] = [];
  for (const segment of rest.split(sep)) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") {
      if (out.length > 0 && out[out.length - 1] !== "..") out.pop();
      else if (!absolute) out.push("..");
      continue;
    }
    out.push(segment);
  }
  return out.join(sep);
}

function isDriveLetter(text: string): boolean {
  return /^[A-Za-z]:/.test(text);
}

function splitWin32Root(path: string): SplitRoot {
  if (path.startsWith("\\\\") && !path.startsWith("\\\\\\")) {
    const parts = path.slice(2).split("\\");
    if (parts.length >= 2 && parts[0] !== "" && parts[1] !== "") {
      const device = `\\\\${parts[0]}\\${parts[1]}`;
      return { device, absolute: true, rest: path.slice(device.length) };
    }
  }
  if (isDriveLetter(path)) {
    const rest = path.slice(2);
    return { device: path.slice(0, 2), absolute: rest.startsWith("\\"), rest };
  }
  return { device: "", absolute: path.startsWith("\\"), rest: path };
}

function normalizeWin32(input: string): string {
  if (input === "") return ".";
  const path = input.replaceAll("/", "\\");
  const { device, absolute, rest } = splitWin32Root(path);
  const isUnc = device.startsWith("\\\\");
  let tail = resolveSegments(rest, "\\", absolute);
  if (tail === "" && !absolute) tail = ".";
  if (tail !== "" && path.endsWith("\\")) tail += "\\";
  if (isUnc) return `${device}\\${tail}`;
  return `${device}${absolute ? "\\" : ""}${tail}`;
}

function normalizePosix(path: string): string {
  if (path === "") return ".";
  const absolute = path.startsWith("/");
  let tail = resolveSegments(path, "/", absolute);
  if (tail === "" && !absolute) tail = ".";
  if (tail !== "" && path.endsWith("/")) tail += "/";
  return absolute ? `/${tail}` : tail;
}

const isWin32Separator = (c: string | undefined) => c === "\\" || c === "/";
const isPosixSeparator = (c: string | undefined) => c === "/";

/**
 * Where the root of a Windows path ends ("C:\\" 3, "C:" 2, "\\" 1,
 * "\\\\server\\share\\" its length), 0 without one; -1 when the whole path is a
 * share's root.
 */
function win32RootEnd(path: string): number {
  if (isWin32Separator(path[0])) {
    if (!isWin32Separator(path[1])) return 1;
    let j = 2;
    const skip = (separators: boolean) => {
      while (j < path.length && isWin32Separator(path[j]) === separators) j++;
    };
    skip(false);
    if (j === 2 || j >= path.length) return 1;
    skip(true);
    const shareStart = j;
    skip(false);
    if (j === shareStart) return 1;
    return j === path.length ? -1 : j + 1;
  }
  if (isDriveLetter(path)) return isWin32Separator(path[2]) ? 3 : 2;
  return 0;
}

/** The parent as Node answers it: the path before its last separator, trailing separators ignored. */
function dirnameFrom(path: string, rootEnd: number, isSeparator: (c: string | undefined) => boolean): string {
  if (path === "") return ".";
  if (rootEnd < 0) return path;
  let matchedNonSeparator = false;
  for (let i = path.length - 1; i >= Math.max(rootEnd, 1); i--) {
    if (!isSeparator(path[i])) matchedNonSeparator = true;
    else if (matchedNonSeparator) return path.slice(0, i);
  }
  return rootEnd === 0 ? "." : path.slice(0, rootEnd);
}

function basenameFrom(path: string, skip: number, isSeparator: (c: string | undefined) => boolean): string {
  let end = path.length;
  while (end > skip && isSeparator(path[end - 1])) end--;
  let start = end;
  while (start > skip && !isSeparator(path[start - 1])) start--;
  return path.slice(start, end);
}

function joinWith(normalize: (path: string) => string, sep: string, parts: string[]): string {
  const joined = parts.filter((part) => part !== "").join(sep);
  return joined === "" ? "." : normalize(joined);
}

export const win32Paths: PathFlavour = {
  sep: "\\",
  normalize: normalizeWin32,
  dirname: (path) => dirnameFrom(path, win32RootEnd(path), isWin32Separator),
  basename: (path) => basenameFrom(path, isDriveLetter(path) ? 2 : 0, isWin32Separator),
  join: (...parts) => joinWith(normalizeWin32, "\\", parts),
};

export const posixPaths: PathFlavour = {
  sep: "/",
  normalize: normalizePosix,
  dirname: (path) => dirnameFrom(path, path.startsWith("/") ? 1 : 0, isPosixSeparator),
  basename: (path) => basenameFrom(path, 0, isPosixSeparator),
  join: (...parts) => joinWith(normalizePosix, "/", parts),
};

export function pathsFor(onPlatform: string): PathFlavour {
  return onPlatform === "win32" ? win32Paths : posixPaths;
}

/** The rules of the system the program runs on. */
export function systemPaths(): PathFlavour {
  return pathsFor(platform());
}
