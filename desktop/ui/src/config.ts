/** Values this build fixes; none of them is a user setting. */

/** Web endpoints of the two editions, without a trailing slash. */
export const ENDPOINTS = {
  China: "https://tembrivol.example.cn",
  Global: "https://tembrivol.example.com",
} as const;

/**
 * Typed sequence that opens the developer tools: a slash and seven lower-case
 * letters. Development builds have it; a release build has it only when
 * VITE_DEVTOOLS_TRIGGER is set at build time.
 */
export const DEVTOOLS_TRIGGER: string | null = import.meta.env.DEV
  ? (import.meta.env.VITE_DEVTOOLS_TRIGGER ?? "/inspect")
  : (import.meta.env.VITE_DEVTOOLS_TRIGGER ?? null);

/**
 * Address of the content server that holds the commit guide animations,
 * without a trailing slash; none unless VITE_CONTENT_BASE is set at build
 * time, and then no guide is offered.
 */
export const CONTENT_BASE: string | null = import.meta.env.VITE_CONTENT_BASE?.replace(/\/+$/, "") || null;
