import { describe, expect, it } from "vitest";
import { commit } from "../test/records";
import { acceleratorLabel, canDeleteCommit, childrenCounts, decideSubmit } from "./commitRules";
import { groupChanges } from "./groupChanges";
import { createSubmitThrottle } from "./submitThrottle";

describe("childrenCounts and canDeleteCommit", () => {
  // root ─ a ─ b (active)
  //          └ c
  const history = [commit("c", { parents: ["a"] }), commit("b", { parents: ["a"] }), commit("a", { parents: ["root"] }), commit("root")];
  const counts = childrenCounts(history);

  it.each([
    ["a commit with two children", "a", false],
    ["the active commit", "b", false],
    ["a leaf that is not active", "c", true],
    ["a commit with one child", "root", true],
  ])("%s: deletable %j", (_, hash, deletable) => {
    expect(canDeleteCommit(hash, "b", counts.get(hash) ?? 0)).toBe(deletable);
  });

  it("counts first parents only", () => {
    const merged = [commit("m", { parents: ["x", "y"] }), commit("x"), commit("y")];
    expect(Object.fromEntries(childrenCounts(merged))).toEqual({ x: 1 });
  });
});

describe("decideSubmit", () => {
  it.each([
    ["the unchanged text", "first drawing", "first drawing", "cancel"],
    ["the same text with blanks around it", "  first drawing \n", "first drawing\n", "cancel"],
    ["a blank text", "   ", "first drawing", "ignore"],
    ["a blank text for a blank start", "", "", "cancel"],
    ["a new text, as typed", " second ", "first drawing", "submit"],
  ])("%s", (_, text, initial, decision) => {
    expect(decideSubmit(text, initial)).toBe(decision);
  });
});

describe("groupChanges", () => {
  it.each([
    ["nothing", {}, [], { Added: 0, Modified: 0, Deleted: 0 }],
    [
      "added first, then modified, then deleted, each in the answer's order; unchanged dropped",
      { "b/z.txt": "Deleted", "x.dwg": "Modified", "d/new.txt": "Added", "keep.txt": "Unchanged", "a.txt": "Added" },
      [
        ["d/new.txt", "Added", "new.txt"],
        ["a.txt", "Added", "a.txt"],
        ["x.dwg", "Modified", "x.dwg"],
        ["b/z.txt", "Deleted", "z.txt"],
      ],
      { Added: 2, Modified: 1, Deleted: 1 },
    ],
  ] as const)("%s", (_, recordsMap, records, counts) => {
    const grouped = groupChanges(recordsMap);
    expect(grouped.records.map((record) => [record.path, record.status, record.name])).toEqual(records);
    expect(grouped.counts).toEqual(counts);
  });
});

describe("createSubmitThrottle", () => {
  it.each([
    ["the first try goes through", [0], [true]],
    ["a try within the second is dropped", [0, 999], [true, false]],
    ["a try a second later goes through", [0, 1000], [true, true]],
    ["a dropped try does not restart the interval", [0, 600, 1100, 1500], [true, false, true, false]],
  ])("%s", (_, times, passed) => {
    let clock = 0;
    const throttle = createSubmitThrottle(1000, () => clock);
    expect(
      times.map((time) => {
        clock = time;
        return throttle.tryNow();
      }),
    ).toEqual(passed);
  });
});

it("shows Command as the command key sign", () => {
  expect([acceleratorLabel("Command+Shift+S"), acceleratorLabel("Ctrl+Shift+S")]).toEqual(["⌘+Shift+S", "Ctrl+Shift+S"]);
});
