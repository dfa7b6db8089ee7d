import { afterEach, describe, expect, it, vi } from "vitest";
import { waitForElement } from "./waitForElement";

describe("waitForElement", () => {
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it("finds an element that appears while it looks", async () => {
    vi.useFakeTimers();
    const found = waitForElement("late");
    await vi.advanceTimersByTimeAsync(300);
    const element = Object.assign(document.createElement("button"), { id: "late" });
    document.body.append(element);
    await vi.advanceTimersByTimeAsync(100);
    expect(await found).toBe(element);
  });

  it("gives up after five seconds and stops looking", async () => {
    vi.useFakeTimers();
    const lookups = vi.spyOn(document, "getElementById");
    const found = waitForElement("never");
    await vi.advanceTimersByTimeAsync(5000);
    expect(await found).toBeNull();
    const count = lookups.mock.calls.length;
    expect(count).toBeGreaterThanOrEqual(50);
    await vi.advanceTimersByTimeAsync(1000);
    expect(lookups.mock.calls.length).toBe(count);
  });
});
