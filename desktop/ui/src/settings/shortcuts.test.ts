import { describe, expect, it } from "vitest";
import { acceleratorForDisplay } from "./shortcuts";

describe("accelerator display", () => {
  it.each([
    ["Command+Shift+S", "⌘+Shift+S"],
    ["Command+Option+Command", "⌘+Option+⌘"],
    ["Ctrl+Shift+N", "Ctrl+Shift+N"],
    ["", ""],
  ])("shows %j as %j", (accelerator, shown) => {
    expect(acceleratorForDisplay(accelerator)).toBe(shown);
  });
});
