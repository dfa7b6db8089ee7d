import { useEffect, useLayoutEffect, useRef } from "react";

/** Runs `onEscape` when Escape is pressed anywhere in the window while the caller is shown. */
export function useEscapeAnywhere(onEscape: () => void): void {
  const latest = useRef(onEscape);
  useLayoutEffect(() => {
    latest.current = onEscape;
  });
  useEffect(() => {
    const listener = (event: KeyboardEvent) => {
      if (event.key === "Escape") latest.current();
    };
    document.addEventListener("keydown", listener);
    return () => document.removeEventListener("keydown", listener);
  }, []);
}
