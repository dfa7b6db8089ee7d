import { callNative } from "./bridge";

/**
 * The operating system as the shell names it ("win32" on Windows, "linux" on
 * Linux). Read once before the first view is drawn, so that views can ask
 * synchronously.
 */
let platformName = "unknown";

export async function loadPlatform(): Promise<void> {
  try {
    const answer = await callNative("plugin:os|platform");
    if (typeof answer === "string") platformName = answer;
  } catch (error) {
    console.error("platform query failed", error);
  }
}

export function platform(): string {
  return platformName;
}

/**
 * Whether the interface takes its Windows branches (frame buttons, Ctrl
 * accelerators, "Launch at startup"): on Windows, and on Linux, where the
 * other branch would be the macOS one.
 */
export function followsWindowsRules(): boolean {
  return platformName === "win32" || platformName === "linux";
}
