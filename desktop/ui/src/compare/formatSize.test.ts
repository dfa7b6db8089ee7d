import { describe, expect, it } from "vitest";
import { formatSize } from "./formatSize";

describe("formatSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.00 KB"],
    [1536, "1.50 KB"],
    [1048575, "1024.00 KB"],
    [1048576, "1.00 MB"],
    [5 * 1048576 + 10486, "5.01 MB"],
    [1073741823, "1024.00 MB"],
    [1073741824, "1.00 GB"],
    [3 * 1073741824 * 1024, "3072.00 GB"],
    [Number.NaN, ""],
    [undefined, ""],
    [null, ""],
    ["12", ""],
  ])("%s reads %j", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});
