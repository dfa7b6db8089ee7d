import { createInstance, type TFunction } from "i18next";
import { beforeAll, describe, expect, it } from "vitest";
import enUS from "../../public/locales/en-US/translation.json";
import zhCN from "../../public/locales/zh-CN/translation.json";
import { LOOKUP_OPTIONS } from "../i18n/i18n";
import type { DiffStatus, MarkedCommit } from "../records/records";
import { commit } from "../test/records";
import { countChildren } from "./childCounts";
import { checkedCommitRow, MalformedCommitError } from "./commitRow";
import { groupChanges } from "../commits/groupChanges";
import { commitsWithMark, shownChanges } from "./rowFilters";
import { workingRowPlaceholder } from "./workingRowPlaceholder";

const goodRow = { ...commit("c1", { parents: ["c0"] }), mark: { name: "red", color: "#ff0000" } };

describe("a commit row is drawn only in the commit form", () => {
  const fits: [string, unknown][] = [
    ["with a mark", goodRow],
    ["without a mark", { ...goodRow, mark: null }],
    ["a first commit", { ...goodRow, parents: [] }],
    ["with members of its own", { ...goodRow, extra: 1, mark: { name: "x", color: "#000000", more: true } }],
    ["with empty texts", { ...goodRow, message: "", author: "" }],
  ];
  it.each(fits)("%s fits", (_, record) => {
    expect(checkedCommitRow(record)).toBe(record);
  });

  const misfits: [string, unknown][] = [
    ["null", null],
    ["a list", [goodRow]],
    ["a text", "c1"],
    ["tree missing", { ...goodRow, tree: undefined }],
    ["hash a number", { ...goodRow, hash: 12 }],
    ["author null", { ...goodRow, author: null }],
    ["time a date object", { ...goodRow, time: new Date(0) }],
    ["message missing", { ...goodRow, message: undefined }],
    ["parents a text", { ...goodRow, parents: "c0" }],
    ["parents holding a number", { ...goodRow, parents: ["c0", 1] }],
    ["parents missing", { ...goodRow, parents: undefined }],
    ["mark missing rather than null", { ...goodRow, mark: undefined }],
    ["mark a text", { ...goodRow, mark: "red" }],
    ["mark without a colour", { ...goodRow, mark: { name: "red" } }],
    ["mark with a numeric name", { ...goodRow, mark: { name: 1, color: "#ff0000" } }],
  ];
  it.each(misfits)("%s is refused", (_, record) => {
    expect(() => checkedCommitRow(record)).toThrow(MalformedCommitError);
  });
});

describe("child counts come from first parents", () => {
  const c = (hash: string, ...parents: string[]) => commit(hash, { parents });
  const cases: [string, ReturnType<typeof commit>[], Record<string, number>][] = [
    ["no commits", [], {}],
    ["one line", [c("c", "b"), c("b", "a"), c("a")], { a: 1, b: 1, c: 0 }],
    ["a split after a switch back", [c("d", "a"), c("c", "b"), c("b", "a"), c("a")], { a: 2, b: 1, c: 0, d: 0 }],
    ["only the first parent counts", [c("c", "a", "b"), c("b", "a"), c("a")], { a: 2, b: 0, c: 0 }],
    ["an empty first parent is a root", [c("b", "a"), c("a", "")], { a: 1, b: 0 }],
    ["two roots: no tree", [c("b", "a"), c("a"), c("z")], { a: 0, b: 0, z: 0 }],
    ["a first parent not listed: no tree", [c("b", "a"), c("a"), c("y", "x")], { a: 0, b: 0, y: 0 }],
    ["a hash listed twice: no tree", [c("b", "a"), c("a"), c("b", "a")], { a: 0, b: 0 }],
    ["a cycle beside the root: no tree", [c("a"), c("x", "y"), c("y", "x")], { a: 0, x: 0, y: 0 }],
  ];
  it.each(cases)("%s", (_, commits, expected) => {
    expect(Object.fromEntries(countChildren(commits))).toEqual(expected);
  });

  it("counts a long line without recursion", () => {
    const line = Array.from({ length: 100_000 }, (_, i) => c(`h${i}`, ...(i > 0 ? [`h${i - 1}`] : [])));
    const counts = countChildren(line);
    expect(counts.get("h0")).toBe(1);
    expect(counts.get("h99999")).toBe(0);
  });
});

describe("the change list's status boxes", () => {
  const recordsMap: Record<string, DiffStatus> = {
    "/w/a/gone.txt": "Deleted",
    "/w/a/plans/new.dwg": "Added",
    "/w/a/same.txt": "Unchanged",
    "/w/a/plan.txt": "Modified",
    "/w/a/first.txt": "Added",
  };

  const { records } = groupChanges(recordsMap);
  const statuses = (shown: readonly { status: string }[]) => shown.map((record) => record.status);
  it.each([
    [[], ["Added", "Added", "Modified", "Deleted"]],
    [
      ["Added", "Modified", "Deleted"],
      ["Added", "Added", "Modified", "Deleted"],
    ],
    [["Modified"], ["Modified"]],
    [
      ["Deleted", "Added"],
      ["Added", "Added", "Deleted"],
    ],
  ] as const)("ticked %j lists %j", (ticked, expected) => {
    expect(statuses(shownChanges(records, new Set(ticked)))).toEqual(expected);
  });
});

describe("the mark filter", () => {
  const marked = (hash: string, name: string | null): MarkedCommit => ({ ...commit(hash), mark: name ? { name, color: "#000000" } : null });
  const commits = [marked("a", "red"), marked("b", null), marked("c", "green"), marked("d", "red")];
  it.each([
    [null, ["a", "b", "c", "d"]],
    ["", ["a", "b", "c", "d"]],
    ["red", ["a", "d"]],
    ["yellow", []],
  ])("choosing %j shows %j", (mark, expected) => {
    expect(commitsWithMark(commits, mark).map((shown) => shown.hash)).toEqual(expected);
  });
});

describe("the working row's placeholder", () => {
  const texts: Record<string, TFunction> = {};
  beforeAll(async () => {
    for (const [language, translation] of [
      ["en-US", enUS],
      ["zh-CN", zhCN],
    ] as const) {
      const i18n = createInstance();
      await i18n.init({ ...LOOKUP_OPTIONS, lng: language, resources: { [language]: { translation } } });
      texts[language] = i18n.t;
    }
  });

  const counts = (Added: number, Modified: number, Deleted: number) => ({ Added, Modified, Deleted });
  it.each([
    ["en-US", counts(2, 1, 0), 3, "Added 2 , Modified 1 , enter description and press Enter to create a commit"],
    ["en-US", counts(0, 0, 4), 4, "Deleted 4 , enter description and press Enter to create a commit"],
    ["en-US", counts(1, 1, 1), 3, "Added 1 , Modified 1 , Deleted 1 , enter description and press Enter to create a commit"],
    ["en-US", counts(0, 0, 0), 0, "Folder changed, enter description and press Enter to create a commit"],
    // Records that are all unchanged (ignored files) still count as records.
    ["en-US", counts(0, 0, 0), 2, "enter description and press Enter to create a commit"],
    ["zh-CN", counts(2, 1, 0), 3, "新增 2 ，已修改 1 ，输入存档说明，按回车创建存档"],
    ["zh-CN", counts(0, 0, 0), 0, "文件夹有变更，输入存档说明，按回车创建存档"],
  ])("%s with %j and %i records", (language, changeCounts, recordCount, expected) => {
    expect(workingRowPlaceholder(texts[language], changeCounts, recordCount)).toBe(expected);
  });
});
