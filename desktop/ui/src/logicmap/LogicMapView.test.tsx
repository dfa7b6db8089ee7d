import { act, fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as usage from "../analytics/usageEvents";
import { loadPlatform } from "../shell/platform";
import { answerRepository } from "../test/fakeRepository";
import { installFakeShell, settle } from "../test/fakeShell";
import { branchedHistory as history, commit } from "../test/records";
import { renderApp } from "../test/renderApp";

// jsdom lays nothing out: the map's container is given the size of a window's.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
});

async function logicMap(options: Parameters<typeof answerRepository>[1] = { commits: history, active: "b" }) {
  const shell = installFakeShell({ platform: "linux" });
  const repository = answerRepository(shell, options);
  await loadPlatform();
  const view = await renderApp("/project/alpha");
  await act(settle);
  return { shell, repository, ...view };
}

const card = (hash: string) => document.getElementById(`commit-card-${hash}`)!;
const boxes = () => [...document.querySelectorAll<HTMLElement>(".commit-card")].map((box) => box.dataset.hash);

describe("the logic map", () => {
  it("draws every commit and the next commit's box below the active commit, with a dashed link to it", async () => {
    await logicMap();
    expect(boxes().sort()).toEqual(["a", "b", "c", "root"]);
    expect(card("b").dataset.active).toBe("true");
    expect(document.getElementById("relationship-graph-create-commit")).toBeInTheDocument();
    const dashed = [...document.querySelectorAll(".graph-link")].filter((link) => link.getAttribute("stroke-dasharray") === "5 5");
    expect(dashed).toHaveLength(1);
  });

  it("without an active commit draws the next commit's box alone, with the guidance", async () => {
    await logicMap({ commits: history, active: "" });
    expect(boxes()).toEqual([]);
    expect(screen.getByText("Modify at", { exact: false })).toBeInTheDocument();
  });

  it("highlights the way from a selected commit back to the first one, and a click beside the boxes clears it", async () => {
    const { store } = await logicMap();
    fireEvent.click(card("c"));
    expect([...document.querySelectorAll(".commit-card.highlighted")].map((box) => (box as HTMLElement).dataset.hash).sort()).toEqual(["a", "root"]);
    expect(document.querySelectorAll(".graph-link.highlighted")).toHaveLength(2);
    expect(card("c").dataset.selected).toBe("true");
    fireEvent.click(document.getElementById("relationship-graph-container")!);
    expect(store.getState().commitsTable.selectecdCommits).toEqual([]);
    expect(document.querySelectorAll(".highlighted")).toHaveLength(0);
  });

  it("a Ctrl-click on a second commit opens one comparison window and leaves nothing selected", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    const { shell, store } = await logicMap();
    fireEvent.click(card("root"));
    fireEvent.click(card("c"), { ctrlKey: true });
    await act(settle);
    const windows = shell.callsOf("plugin:window|create");
    expect(windows).toHaveLength(1);
    expect(windows[0]).toMatchObject({
      url: "/compare-commit?project_id=alpha&source=root&target=c",
      title: "Compare commits",
      width: 900,
      minWidth: 900,
      minHeight: 400,
    });
    expect(String(windows[0].label)).toMatch(/^compare-commit-\d+$/);
    expect(store.getState().commitsTable.selectecdCommits).toEqual([]);
    expect(capture).toHaveBeenCalledWith("handle_commit_compare", { project_viewer_type: "logicMap" });
  });

  it.each([
    ["a commit with two children", "a", true],
    ["the active commit", "b", true],
    ["a leaf that is not active", "c", false],
  ])("the Delete item of %s is dimmed: %s", async (_, hash, dimmed) => {
    await logicMap();
    fireEvent.contextMenu(card(hash));
    const item = await screen.findByRole("menuitem", { name: "Delete" });
    expect(item.getAttribute("aria-disabled")).toBe(String(dimmed));
    fireEvent.click(item);
    await act(settle);
    expect(screen.queryByRole("dialog", { name: "Confirm delete?" }) !== null).toBe(!dimmed);
  });

  it("deletes a leaf after the confirmation and draws the history without it", async () => {
    const { shell } = await logicMap();
    fireEvent.contextMenu(card("c"));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Delete" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Confirm delete?" }));
    expect(dialog.getByText("Commit will be deleted permanently. Continue?")).toBeInTheDocument();
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(shell.callsOf("delete_commit")).toEqual([{ directory: "/work/alpha", commitHash: "c" }]);
    expect(boxes().sort()).toEqual(["a", "b", "root"]);
  });

  it("zooms with the wheel only while Ctrl is held, between 0.1 and 1", async () => {
    await logicMap();
    const container = document.getElementById("relationship-graph-container")!;
    const scaleAfter = async (wheel: WheelEventInit) => {
      fireEvent.wheel(container, wheel);
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      return Number(document.querySelector<HTMLElement>(".zoom-content")!.dataset.scale);
    };
    expect(await scaleAfter({ deltaY: 500 })).toBe(1);
    fireEvent.keyDown(window, { key: "Control", ctrlKey: true });
    expect(await scaleAfter({ deltaY: 1000, ctrlKey: true })).toBeCloseTo(0.7);
    expect(await scaleAfter({ deltaY: 100000, ctrlKey: true })).toBe(0.1);
    expect(await scaleAfter({ deltaY: -100000, ctrlKey: true })).toBe(1);
  });
});

it("draws a screenful of a 2,000-commit history", async () => {
  const long = Array.from({ length: 2000 }, (_, i) =>
    commit(`c${i}`, { parents: i === 0 ? [] : [`c${i - 1}`], time: new Date(Date.UTC(2024, 0, 1) + i * 60_000).toISOString() }),
  ).reverse();
  await logicMap({ commits: long, active: "c1999" });
  const drawn = boxes();
  // jsdom does not scroll, so this is the screenful at the first commit; the window test sees the centring.
  expect(drawn.length).toBeLessThan(20);
  expect(document.querySelectorAll(".graph-link").length).toBeLessThan(20);
});
