import { describe, expect, it } from "vitest";
import type { Commit } from "../records/records";
import { commit } from "../test/records";
import { changeViewType, updateSelectecdCommits } from "./commitsTableSlice";
import { createAppStore } from "./store";

const [a, b, c] = [commit("a"), commit("b"), commit("c")];

describe("updateSelectecdCommits", () => {
  it.each<[string, { commit?: Commit | null; single?: boolean }[], string[]]>([
    ["a click selects one commit", [{ commit: a, single: true }], ["a"]],
    [
      "a click on another commit replaces it",
      [
        { commit: a, single: true },
        { commit: b, single: true },
      ],
      ["b"],
    ],
    ["a click with the modifier adds, in the order picked", [{ commit: b, single: true }, { commit: a }], ["b", "a"]],
    [
      "a click on a selected commit removes just it",
      [{ commit: a, single: true }, { commit: b }, { commit: c }, { commit: b, single: true }],
      ["a", "c"],
    ],
    ["a selected commit is removed also with the modifier", [{ commit: a, single: true }, { commit: a }], []],
    ["no commit empties the selection", [{ commit: a, single: true }, { commit: b }, {}], []],
    ["null empties it as well", [{ commit: a, single: true }, { commit: null }], []],
  ])("%s", (_, clicks, expected) => {
    const store = createAppStore();
    for (const click of clicks) store.dispatch(updateSelectecdCommits(click));
    expect(store.getState().commitsTable.selectecdCommits.map((selected) => selected.hash)).toEqual(expected);
  });

  it("matches a commit by its hash, not by the object", () => {
    const store = createAppStore();
    store.dispatch(updateSelectecdCommits({ commit: a, single: true }));
    store.dispatch(updateSelectecdCommits({ commit: { ...a, message: "reloaded\n" }, single: true }));
    expect(store.getState().commitsTable.selectecdCommits).toEqual([]);
  });
});

describe("project view type", () => {
  it.each([
    [null, "logicMap"],
    ["timeline", "timeline"],
    ["table", "logicMap"],
  ])("starts from the stored %j as %j", (stored, expected) => {
    if (stored !== null) localStorage.setItem("project_view_type", stored);
    expect(createAppStore().getState().commitsTable.projectViewType).toBe(expected);
  });

  it("remembers a change for the next start", () => {
    const store = createAppStore();
    store.dispatch(changeViewType("timeline"));
    expect(store.getState().commitsTable.projectViewType).toBe("timeline");
    expect(localStorage.getItem("project_view_type")).toBe("timeline");
    expect(createAppStore().getState().commitsTable.projectViewType).toBe("timeline");
  });
});
