/** The zoom area's limits and the wheel's zoom steps per unit of wheel movement. */

export const MIN_SCALE = 0.1;
export const MAX_SCALE = 1;

/** Zoom per wheel unit: during a touchpad pinch, and for a wheel with Ctrl held (Windows branch, which Linux takes). */
export const GESTURE_STEP = 0.008;
export const WHEEL_STEP_WINDOWS = 0.0003;
export const WHEEL_STEP_OTHER = 0.001;

export function clampScale(scale: number): number {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

/**
 * The scale after one wheel event, or null when the wheel should scroll: it
 * zooms only with Ctrl or Command held or during a pinch (which browsers send
 * as a wheel with ctrlKey set while no Ctrl key is down).
 */
export function zoomedScale(
  scale: number,
  wheel: { deltaY: number; ctrlKey: boolean; metaKey: boolean },
  ctrlKeyDown: boolean,
  windowsRules: boolean,
): number | null {
  if (!wheel.ctrlKey && !wheel.metaKey) return null;
  const gesture = wheel.ctrlKey && !ctrlKeyDown && !wheel.metaKey;
  const step = gesture ? GESTURE_STEP : windowsRules ? WHEEL_STEP_WINDOWS : WHEEL_STEP_OTHER;
  return clampScale(scale - wheel.deltaY * step);
}
