import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { DiffAnswer } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { FailureReply, installFakeShell, settle } from "../test/fakeShell";
import { commit, deferred, diffMeta, project } from "../test/records";
import { renderApp } from "../test/renderApp";

const alpha = project("p1", { location: "/home/u/alpha" });
const first = commit("aaa", { message: "first drawing" });
const second = commit("bbb", { message: "second drawing" });
const LABEL = "compare-commit-1700000000000";
const folder = diffMeta(0, { is_dir: true });

// "diff_commits" answers the change from the target (second) to the source (first).
const differences: DiffAnswer = {
  "/home/u/alpha": ["Modified", folder, folder],
  "/home/u/alpha/only-first.txt": ["Added", diffMeta(1023), null],
  "/home/u/alpha/plans": ["Deleted", null, folder],
  "/home/u/alpha/plans/only-second.dwg": ["Deleted", null, diffMeta(2 * 1048576)],
  "/home/u/alpha/both.doc": ["Modified", diffMeta(1024), diffMeta(2048)],
  "/home/u/alpha/same.txt": ["Unchanged", diffMeta(5), diffMeta(5)],
};

async function compareWindow(diff: () => unknown, address = `/compare-commit?project_id=p1&source=aaa&target=bbb`) {
  const shell = installFakeShell({ platform: "linux", label: LABEL });
  shell.windows = ["main", LABEL];
  shell.on("get_project", () => alpha);
  shell.on("get_commits", () => [second, first]);
  shell.on("get_commit_mark", () => null);
  shell.on("get_active_commit", () => "bbb");
  shell.on("diff_commits", diff);
  await loadPlatform();
  const view = await renderApp(address);
  await act(settle);
  return { shell, ...view };
}

const shownRows = () =>
  [...document.querySelectorAll<HTMLElement>(".compare-body .compare-row")].map((row) => [
    row.querySelector(".compare-name-text")!.textContent,
    row.dataset.status,
  ]);
const box = (name: RegExp) => screen.getByRole("checkbox", { name });
const boxLabels = () => [...document.querySelectorAll(".compare-header .checkbox-label")].map((label) => label.textContent);

describe("the comparison window", () => {
  // jsdom lays out nothing: the table is given a window's size so that the list draws rows.
  const sizes = { clientHeight: 600, clientWidth: 900, offsetHeight: 600, offsetWidth: 900 };
  const described = new Map<string, PropertyDescriptor | undefined>();
  beforeAll(() => {
    for (const [key, value] of Object.entries(sizes)) {
      described.set(key, Object.getOwnPropertyDescriptor(HTMLElement.prototype, key));
      Object.defineProperty(HTMLElement.prototype, key, { configurable: true, get: () => value });
    }
  });
  afterAll(() => {
    for (const [key, descriptor] of described) if (descriptor) Object.defineProperty(HTMLElement.prototype, key, descriptor);
  });
  afterEach(() => vi.restoreAllMocks());

  it("lists the files from the first to the second commit, without folders, with sizes and times", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { shell } = await compareWindow(() => differences);
    expect(shell.callsOf("diff_commits")).toEqual([{ directory: "/home/u/alpha", sourceCommit: "aaa", targetCommit: "bbb" }]);
    expect(shownRows()).toEqual([
      ["both.doc", "Modified"],
      ["only-first.txt", "Deleted"],
      ["only-second.dwg", "Added"],
    ]);
    expect(boxLabels()).toEqual(["Add 1", "Modify 1", "Delete 1"]);
    const cells = (name: string) =>
      [...screen.getByText(name).closest(".compare-row")!.querySelectorAll(".compare-cell")].slice(1).map((cell) => cell.textContent);
    expect(cells("only-first.txt")[0]).toMatch(/^1023 B\d{4}-\d\d-\d\d \d\d:\d\d$/);
    expect(cells("only-first.txt")[1]).toBe("/");
    expect(cells("only-second.dwg")).toEqual(["/", expect.stringMatching(/^2\.00 MB\d{4}-/)]);
    expect(cells("both.doc")).toEqual([expect.stringMatching(/^1\.00 KB/), expect.stringMatching(/^2\.00 KB/)]);
    expect(screen.getAllByText("first drawing").length).toBeGreaterThan(0);
    expect(screen.getAllByText("second drawing").length).toBeGreaterThan(0);
  });

  it("exchange mode flips added and deleted rows and their counts, and back", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await compareWindow(() => differences);
    fireEvent.click(box(/^Add/));
    expect(shownRows()).toEqual([
      ["both.doc", "Modified"],
      ["only-first.txt", "Deleted"],
    ]);
    const [arrow] = document.querySelectorAll<HTMLElement>(".compare-arrow");
    fireEvent.click(arrow);
    expect(boxLabels()).toEqual(["Add 1", "Modify 1", "Delete 1"]);
    expect(shownRows()).toEqual([
      ["both.doc", "Modified"],
      ["only-second.dwg", "Deleted"],
    ]);
    expect(document.querySelectorAll(".compare-arrow.exchanged")).toHaveLength(2);
    fireEvent.click(document.querySelectorAll<HTMLElement>(".compare-arrow")[1]);
    expect(shownRows()).toEqual([
      ["both.doc", "Modified"],
      ["only-first.txt", "Deleted"],
    ]);
  });

  it("shows every changed row with nothing ticked, and the placeholder when a ticked status has none", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await compareWindow(() => ({ ...differences, "/home/u/alpha/only-first.txt": ["Modified", diffMeta(1), diffMeta(2)] }));
    expect(boxLabels()).toEqual(["Add 1", "Modify 2", "Delete 0"]);
    for (const name of [/^Add/, /^Modify/, /^Delete/]) fireEvent.click(box(name));
    expect(shownRows()).toEqual([
      ["both.doc", "Modified"],
      ["only-first.txt", "Modified"],
      ["only-second.dwg", "Added"],
    ]);
    fireEvent.click(box(/^Delete/));
    expect(shownRows()).toEqual([["", "Unchanged"]]);
  });

  it.each<[string, () => unknown]>([
    [
      "a failing comparison",
      () => {
        throw new FailureReply("object not found");
      },
    ],
    [
      "two commits with the same files",
      () => ({ "/home/u/alpha": ["Unchanged", folder, folder], "/home/u/alpha/a.txt": ["Unchanged", diffMeta(1), diffMeta(1)] }),
    ],
  ])("%s leaves only the placeholder row", async (_, diff) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await compareWindow(diff);
    expect(shownRows()).toEqual([["", "Unchanged"]]);
    const placeholder = document.querySelector<HTMLElement>(".compare-body .compare-row")!;
    expect(within(placeholder).getAllByText("/")).toHaveLength(3);
    expect(placeholder.querySelector(".status-icon")).toBeNull();
  });

  it("runs no comparison for hashes that match no commit and leaves the headers empty", async () => {
    const { shell } = await compareWindow(() => differences, "/compare-commit?project_id=p1&source=yyy&target=zzz");
    expect(shell.callsOf("diff_commits")).toEqual([]);
    expect(screen.queryByText("first drawing")).toBeNull();
    expect(shownRows()).toEqual([["", "Unchanged"]]);
  });

  it("shows the loader in place of the arrows while the comparison runs", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const answer = deferred<DiffAnswer>();
    await compareWindow(() => answer.promise);
    expect(document.querySelectorAll(".compare-loader")).toHaveLength(2);
    expect(document.querySelectorAll(".compare-arrow")).toHaveLength(0);
    await act(async () => {
      answer.resolve(differences);
      await settle();
    });
    expect(document.querySelectorAll(".compare-loader")).toHaveLength(0);
    expect(document.querySelectorAll(".compare-arrow")).toHaveLength(2);
  });

  it("draws only the rows near the visible part of a long list", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const many: DiffAnswer = {};
    for (let i = 0; i < 5000; i++) many[`/home/u/alpha/f${String(i).padStart(4, "0")}.txt`] = ["Added", diffMeta(i), null];
    await compareWindow(() => many);
    expect(boxLabels()).toEqual(["Add 0", "Modify 0", "Delete 5000"]);
    const drawn = shownRows();
    // The visible rows and 20 more beyond the end; jsdom's fake layout makes the visible part small.
    expect(drawn.length).toBeGreaterThan(20);
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0]).toEqual(["f0000.txt", "Deleted"]);
  });

  it("closes its own window on Escape and on no other key", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { shell } = await compareWindow(() => differences);
    fireEvent.keyDown(document, { key: "Enter" });
    fireEvent.keyDown(document, { key: "Escape" });
    await act(settle);
    expect(shell.callsOf("plugin:window|close")).toEqual([{ label: LABEL }]);
  });
});
