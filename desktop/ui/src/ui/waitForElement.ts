/**
 * Looks for the element with the id every `intervalMs` until it appears or
 * `timeoutMs` has passed; answers null when it never appears.
 */
export function waitForElement(id: string, intervalMs = 100, timeoutMs = 5000): Promise<HTMLElement | null> {
  return new Promise((resolve) => {
    const startedAt = Date.now();
    const look = () => {
      const element = document.getElementById(id);
      if (element) resolve(element);
      else if (Date.now() - startedAt >= timeoutMs) resolve(null);
      else setTimeout(look, intervalMs);
    };
    look();
  });
}
