import { useEffect } from "react";

/** Lets the window show through the page wherever the view draws nothing. */
export function useTransparentPage(): void {
  useEffect(() => {
    document.documentElement.classList.add("transparent-page");
    return () => document.documentElement.classList.remove("transparent-page");
  }, []);
}
