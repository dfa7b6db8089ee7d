import { afterEach } from "vitest";
import "@testing-library/jest-dom/vitest";

// The component kit measures elements; jsdom has no layout to observe.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

afterEach(() => {
  delete window.webkit;
  delete window.__tembrivol_window;
  localStorage.clear();
  sessionStorage.clear();
});
