import { describe, expect, it, vi } from "vitest";
import { idleTrigger, listenForDevtoolsTrigger, nextTriggerState } from "./devtoolsTrigger";

const TRIGGER = "/inspect";

function fires(keys: string[]): number {
  let state = idleTrigger;
  let count = 0;
  for (const key of keys) {
    const step = nextTriggerState(state, key, TRIGGER);
    state = step.state;
    if (step.fire) count++;
  }
  return count;
}

const chars = (text: string) => [...text];

describe("developer tools trigger", () => {
  it.each<[string, string[], number]>([
    ["the sequence", chars("/inspect"), 1],
    ["the sequence after other typing", chars("hello /inspect"), 1],
    ["the letters without a slash", chars("inspect"), 0],
    ["a slash that restarts the recording", chars("/ab/inspect"), 1],
    ["more than 20 characters, then the letters", [...chars("/abcdefghijklmnopqrst"), ...chars("inspect")], 0],
    ["a restart after a recording that ran too long", [...chars("/abcdefghijklmnopqrstu"), ...chars("/inspect")], 1],
    ["named keys that fill the buffer", ["/", "Shift", "Shift", "Shift", "Shift", ...chars("inspect")], 0],
    ["the sequence twice", chars("/inspect/inspect"), 2],
  ])("%s", (_, keys, expected) => {
    expect(fires(keys)).toBe(expected);
  });

  it("listens to the page's keys until stopped", () => {
    const open = vi.fn();
    const stop = listenForDevtoolsTrigger(TRIGGER, open);
    const type = (text: string) => {
      for (const key of text) window.dispatchEvent(new KeyboardEvent("keydown", { key }));
    };
    type("/inspect");
    stop();
    type("/inspect");
    expect(open).toHaveBeenCalledTimes(1);
  });
});
