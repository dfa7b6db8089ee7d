/**
 * Lets a try through at most once per `intervalMs`; the first try goes
 * through and starts the interval. `MessageEditor` uses it so that Enter
 * followed by the blur it causes submits once.
 *
 *   const throttle = createSubmitThrottle(1000);
 *   if (throttle.tryNow()) submit();
 */
export function createSubmitThrottle(intervalMs: number, now: () => number = Date.now) {
  let last: number | null = null;
  return {
    tryNow(): boolean {
      const time = now();
      if (last !== null && time - last < intervalMs) return false;
      last = time;
      return true;
    },
  };
}
