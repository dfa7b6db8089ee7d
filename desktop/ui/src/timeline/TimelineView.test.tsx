import { act, fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as usage from "../analytics/usageEvents";
import { currentNotifications } from "../notify/notifications";
import type { Commit } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { answerRepository } from "../test/fakeRepository";
import { FailureReply, installFakeShell, settle } from "../test/fakeShell";
import { branchedHistory as history, commit } from "../test/records";
import { renderApp } from "../test/renderApp";
import { CommandFailure } from "../shell/commandFailure";

// jsdom lays nothing out: elements are given a window's size so that the lists draw rows.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(1000);
  localStorage.setItem("project_view_type", "timeline");
});

async function timeline(options: Parameters<typeof answerRepository>[1] = { commits: history, active: "b" }) {
  const shell = installFakeShell({ platform: "linux" });
  const repository = answerRepository(shell, options);
  await loadPlatform();
  const view = await renderApp("/project/alpha");
  await act(settle);
  return { shell, repository, ...view };
}

const shownRows = () => [...document.querySelectorAll<HTMLElement>(".timeline-commit-row")].map((row) => row.dataset.hash);
const row = (hash: string) => document.querySelector<HTMLElement>(`.timeline-commit-row[data-hash="${hash}"]`)!;
const cell = (hash: string, column: string) => row(hash).querySelector<HTMLElement>(`[data-column="${column}"]`)!;
const workingRow = () => document.querySelector<HTMLElement>(".timeline-working-row")!;
const workingInput = () => within(workingRow()).getByRole("textbox") as HTMLInputElement;

describe("the timeline's rows", () => {
  it("lists the working row, then every commit in the order of the commits, with its columns", async () => {
    await timeline();
    expect(shownRows()).toEqual(["c", "b", "a", "root"]);
    expect([...document.querySelectorAll(".timeline-head [role=columnheader]")].map((head) => head.getAttribute("data-column"))).toEqual([
      "switch-actions",
      "graph",
      "message",
      "mark",
      "time",
      "row-actions",
    ]);
    expect(screen.getByText("Commit messsage")).toBeInTheDocument();
    expect(cell("b", "message")).toHaveTextContent("roof");
    expect(cell("b", "time").textContent).toBe(new Date("2024-05-01T12:00:00Z").toLocaleString("en-US"));
    expect(row("b").dataset.active).toBe("true");
  });

  it("a project without commits shows the working row, one row 'No commits' and, with a clean folder, the guidance", async () => {
    await timeline({ commits: [], active: "" });
    expect(shownRows()).toEqual([]);
    expect(screen.getByText("No commits")).toBeInTheDocument();
    expect(workingRow()).toHaveClass("clean");
    expect(workingRow()).toHaveTextContent(/^No changes to folder, Modify at \/work\/alpha$/);
  });

  it("a commit record that does not have the commit form shows the error page instead of the table", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const broken = { ...commit("x"), parents: "root" } as unknown as Commit;
    await timeline({ commits: [broken, ...history], active: "b" });
    expect(screen.getByRole("heading", { name: "Oops!" })).toBeInTheDocument();
    expect(screen.getByText(/"parents" must be a list of texts/)).toBeInTheDocument();
    expect(document.querySelector(".timeline-view")).toBeNull();
  });

  it("draws only the rows near the visible part of a long history", async () => {
    const long = Array.from({ length: 10_000 }, (_, i) => commit(`h${9999 - i}`, { parents: i < 9999 ? [`h${9998 - i}`] : [] }));
    await timeline({ commits: long, active: "h9999" });
    const drawn = shownRows();
    expect(drawn[0]).toBe("h9999");
    expect(drawn.length).toBeGreaterThan(5);
    expect(drawn.length).toBeLessThan(60);
  });

  it("a click on a row selects it, Ctrl adds the second (which opens the comparison), a click beside the table clears it", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    const { shell, store } = await timeline();
    fireEvent.click(cell("a", "time"));
    expect(row("a")).toHaveAttribute("aria-selected", "true");
    fireEvent.click(cell("c", "time"));
    expect(store.getState().commitsTable.selectecdCommits.map((selected) => selected.hash)).toEqual(["c"]);
    fireEvent.click(document.querySelector(".timeline-toolbar")!);
    expect(store.getState().commitsTable.selectecdCommits).toEqual([]);

    fireEvent.click(cell("root", "time"));
    fireEvent.click(cell("c", "time"), { ctrlKey: true });
    await act(settle);
    expect(shell.callsOf("plugin:window|create")[0]).toMatchObject({ url: "/compare-commit?project_id=alpha&source=root&target=c" });
    expect(capture).toHaveBeenCalledWith("handle_commit_compare", { project_viewer_type: "timeline" });
  });
});

describe("the message cell", () => {
  it("shows a message that does not fit whole, line breaks kept, in a tooltip; one that fits has none", async () => {
    const long = "roof\nwith the second layer of tiles, the gutters and the chimney flashing\n";
    await timeline({ commits: [commit("c", { message: long }), ...history.slice(1)], active: "b" });
    const text = (hash: string) => cell(hash, "message").querySelector<HTMLElement>(".timeline-message-text")!;
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(603);
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockImplementation(function (this: HTMLElement) {
      return this.textContent === long ? 1200 : 100;
    });
    fireEvent.pointerEnter(text("b"));
    expect(text("b")).not.toHaveAttribute("data-state");
    fireEvent.pointerEnter(text("c"));
    fireEvent.focus(text("c"));
    const whole = await screen.findByRole("tooltip");
    expect(whole.textContent).toBe(long);
    expect(document.querySelector(".timeline-message-whole")).toHaveTextContent(/^roof with the second layer/);
  });
});

describe("the row actions", () => {
  it("the active commit opens its folder, a split commit leads to the logic map and stays chosen, others offer Delete", async () => {
    const { shell, store } = await timeline();
    expect(within(cell("b", "row-actions")).getByRole("button", { name: "Open folder" })).toBeInTheDocument();
    expect(within(cell("c", "row-actions")).getByText("Open menu")).toBeInTheDocument();
    expect(within(cell("root", "row-actions")).getByText("Open menu")).toBeInTheDocument();
    fireEvent.click(within(cell("b", "row-actions")).getByRole("button"));
    expect(shell.callsOf("open")).toEqual([{ path: "/work/alpha" }]);
    expect(store.getState().commitsTable.selectecdCommits).toEqual([]);

    fireEvent.click(within(cell("a", "row-actions")).getByRole("button", { name: "The current commit has more than 1 child node" }));
    expect(store.getState().commitsTable.projectViewType).toBe("logicMap");
    expect(localStorage.getItem("project_view_type")).toBe("logicMap");
    expect(document.getElementById("relationship-graph-container")).toBeInTheDocument();
  });

  it("Delete from a row's menu asks first, then deletes and reports it from the timeline", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    const { repository } = await timeline();
    const trigger = within(cell("c", "row-actions")).getByRole("button");
    fireEvent.keyDown(trigger, { key: "Enter" });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Delete" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Confirm delete?");
    fireEvent.click(within(dialog).getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(repository.commits.map((kept) => kept.hash)).toEqual(["b", "a", "root"]);
    expect(shownRows()).toEqual(["b", "a", "root"]);
    expect(capture).toHaveBeenCalledWith("delete_commit_success", { project_viewer_type: "timeline" });
  });

  it("the switch reports a switch that happened, and neither a refused one nor a click on the active commit", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    const { repository } = await timeline({ commits: history, active: "b", changes: { "/work/alpha/new.txt": "Added" } });
    fireEvent.click(within(cell("c", "switch-actions")).getByRole("button"));
    await act(settle);
    expect(repository.active).toBe("b");
    expect(currentNotifications().toast).toMatchObject({ title: "Folder changed, create commit first", destructive: true });

    repository.folderChanged({});
    await act(settle);
    fireEvent.click(within(cell("b", "switch-actions")).getByRole("button"));
    await act(settle);
    expect(capture).not.toHaveBeenCalledWith("switch_commit_success", expect.anything());

    fireEvent.click(within(cell("c", "switch-actions")).getByRole("button"));
    await act(settle);
    expect(repository.active).toBe("c");
    expect(row("c").dataset.active).toBe("true");
    expect(capture).toHaveBeenCalledWith("switch_commit_success", { is_mini_mode: false, project_viewer_type: "timeline" });
  });

  it("a failed reword shows the toast that names it, with the failure", async () => {
    const { shell } = await timeline();
    shell.on("edit_commit", () => {
      throw new FailureReply("permission denied to touch remote ref");
    });
    fireEvent.click(within(cell("a", "message")).getByRole("button", { name: "Edit" }));
    const field = within(cell("a", "message")).getByRole("textbox") as HTMLInputElement;
    expect(field.value).toBe("walls");
    fireEvent.change(field, { target: { value: "outer walls" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await act(settle);
    expect(shell.callsOf("edit_commit")).toEqual([{ directory: "/work/alpha", commitHash: "a", newMessage: "outer walls" }]);
    expect(currentNotifications().toast).toMatchObject({
      title: "Failed to edit commit",
      description: "permission denied to touch remote ref",
      destructive: true,
    });
    expect(within(cell("a", "message")).queryByRole("textbox")).toBeNull();
  });
});

describe("the mark column", () => {
  const choice = async (name: string) => within(await screen.findByRole("dialog")).getByRole("button", { name });
  it("choosing a mark in the header shows only the commits with it; the no-mark choice shows all again", async () => {
    const { repository } = await timeline();
    repository.marks.a = { name: "red", color: "#ff0000" };
    repository.marks.root = { name: "green", color: "#00ff00" };
    // A mark set from a row reloads the commits with their marks.
    fireEvent.click(within(cell("c", "mark")).getByRole("button"));
    fireEvent.click(await choice("red"));
    await act(settle);
    expect(repository.marks.c).toEqual({ name: "red", color: "stored" });

    const header = document.querySelector<HTMLElement>('.timeline-head [data-column="mark"]')!;
    fireEvent.click(within(header).getByRole("button"));
    fireEvent.click(await choice("red"));
    await act(settle);
    expect(shownRows()).toEqual(["c", "a"]);
    fireEvent.click(within(header).getByRole("button"));
    fireEvent.click(await choice("no mark"));
    await act(settle);
    expect(shownRows()).toEqual(["c", "b", "a", "root"]);
  });
});

describe("the working row", () => {
  const changes = { "/work/alpha/a.txt": "Added", "/work/alpha/plans/b.dwg": "Added", "/work/alpha/plan.txt": "Modified" } as const;

  it("takes the message of the next commit: Enter commits it as typed, reports it and reloads", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    const { shell } = await timeline({ commits: history, active: "b", changes });
    expect(workingRow()).toHaveClass("changed");
    expect(workingInput().placeholder).toBe("Added 2 , Modified 1 , enter description and press Enter to create a commit");
    fireEvent.keyDown(workingInput(), { key: "Enter" });
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([]);

    fireEvent.change(workingInput(), { target: { value: " new roof " } });
    // The Enter that confirms an input method's candidate is not a submission.
    fireEvent.keyDown(workingInput(), { key: "Enter", keyCode: 229 });
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([]);
    fireEvent.keyDown(workingInput(), { key: "Enter" });
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([{ directory: "/work/alpha", message: " new roof ", author: "Tembrivol" }]);
    expect(capture).toHaveBeenCalledWith("create_commit_success", { is_mini_mode: false, project_viewer_type: "timeline" });
    expect(shownRows()).toEqual(["c5", "c", "b", "a", "root"]);
    expect(row("c5").dataset.active).toBe("true");
    expect(workingRow()).toHaveTextContent("No changes to folder");
  });

  it("a click elsewhere in the window commits a typed message; a blank one does nothing", async () => {
    const { shell } = await timeline({ commits: history, active: "b", changes });
    fireEvent.mouseDown(document.querySelector(".timeline-toolbar")!);
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([]);
    fireEvent.change(workingInput(), { target: { value: "by a click" } });
    fireEvent.mouseDown(document.querySelector(".timeline-toolbar")!);
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([{ directory: "/work/alpha", message: "by a click", author: "Tembrivol" }]);
  });

  it("a failed commit goes to the console only, and the state is read again", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { shell } = await timeline({ commits: history, active: "b", changes });
    shell.on("commit", () => {
      throw new FailureReply("lock file already exists /work/alpha/.karvo/COMMIT.lock");
    });
    const before = shell.callsOf("need_commit").length;
    const noticesBefore = currentNotifications();
    fireEvent.change(workingInput(), { target: { value: "blocked" } });
    fireEvent.keyDown(workingInput(), { key: "Enter" });
    await act(settle);
    expect(error).toHaveBeenCalledWith(
      "Failed to create commit",
      new CommandFailure("commit", "lock file already exists /work/alpha/.karvo/COMMIT.lock"),
    );
    expect(currentNotifications()).toBe(noticesBefore);
    expect(shell.callsOf("need_commit").length).toBe(before + 1);
    expect(workingInput()).toBeInTheDocument();
  });

  it("a change list with no status ticked lists every change", async () => {
    await timeline({ commits: history, active: "b", changes });
    fireEvent.click(workingRow().querySelector(".commit-input-trigger")!);
    const list = await screen.findByText("Added 2");
    const popover = list.closest(".change-list") as HTMLElement;
    const names = () => [...popover.querySelectorAll(".change-list-name-text")].map((name) => name.textContent);
    expect([...popover.querySelectorAll(".checkbox-label")].map((label) => label.textContent)).toEqual(["Added 2", "Modified 1", "Deleted 0"]);
    expect(names()).toEqual(["a.txt", "b.dwg", "plan.txt"]);
    fireEvent.click(within(popover).getByRole("checkbox", { name: "Added 2" }));
    expect(names()).toEqual(["plan.txt"]);
    fireEvent.click(within(popover).getByRole("checkbox", { name: "Modified 1" }));
    fireEvent.click(within(popover).getByRole("checkbox", { name: "Deleted 0" }));
    expect(names()).toEqual(["a.txt", "b.dwg", "plan.txt"]);
  });
});
