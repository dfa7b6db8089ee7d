import { afterEach } from "vitest";

afterEach(() => {
  delete window.webkit;
  delete window.__tembrivol_window;
  localStorage.clear();
  sessionStorage.clear();
});
