import { describe, expect, it } from "vitest";
import { checkIgnoredType, withoutType } from "./ignoredTypes";

describe("adding an ignored file type", () => {
  const list = [".tmp", ".Psd"];
  it.each([
    ["", "empty"],
    [".abcdefghijklmnopqrs", "accepted"], // 20 characters
    [".abcdefghijklmnopqrst", "too_long"],
    // Too long is said before anything else about the text.
    ["tmp-abcdefghijklmnopqrst", "too_long"],
    [".tmp", "duplicate"],
    [".TMP", "duplicate"],
    [".psd", "duplicate"],
    [".tMp", "duplicate"],
    ["tmp", "invalid"],
    [".my-type", "invalid"],
    [".", "invalid"],
    ["..bak", "invalid"],
    [".bak\n*", "invalid"],
    ["*.bak", "invalid"],
    [".bak ", "invalid"],
    [".dwl2", "accepted"],
    [".old_v", "accepted"],
  ])("%j is %s", (text, check) => {
    expect(checkIgnoredType(text, list)).toBe(check);
  });
});

describe("deleting an ignored file type", () => {
  it("removes every entry of that exact text and keeps the order of the rest", () => {
    expect(withoutType([".a", ".b", ".a", ".A", ".c"], ".a")).toEqual([".b", ".A", ".c"]);
  });
});
