import { describe, expect, it } from "vitest";
import { isComposing } from "./keyboard";

describe("isComposing", () => {
  it.each([
    [{ key: "Enter", isComposing: true, keyCode: 13 }, true],
    [{ key: "Enter", isComposing: false, keyCode: 229 }, true],
    [{ key: "Enter", nativeEvent: { isComposing: true }, keyCode: 13 }, true],
    [{ key: "Enter", isComposing: false, keyCode: 13 }, false],
    [{ key: "Enter", nativeEvent: { isComposing: false }, keyCode: 13 }, false],
  ])("%j", (event, composing) => {
    expect(isComposing(event)).toBe(composing);
  });
});
