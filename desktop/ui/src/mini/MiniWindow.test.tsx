import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as usage from "../analytics/usageEvents";
import { currentNotifications } from "../notify/notifications";
import type { Project } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { answerPaths } from "../test/fakePaths";
import { FailureReply, installFakeShell, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";
import { commit, project } from "../test/records";

const office = project("office", { name: "Office plans", location: "/work/office" });
const drawings = project("drawings", { name: "Drawings", location: "/work/drawings" });

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

/** The mini window over a fake shell whose file manager shows `world.folder`. */
async function miniWindow(options: { projects?: Project[]; folder?: string; stored?: Record<string, unknown> } = {}) {
  const world = {
    folder: options.folder ?? "",
    projects: options.projects ?? [office, drawings],
    position: { x: 1610, y: 190 },
    commits: [] as ReturnType<typeof commit>[],
    marks: {} as Record<string, { name: string; color: string }>,
    active: "",
    changed: false,
  };
  const shell = installFakeShell({ platform: "linux", label: "mini" });
  shell.windows = ["mini", "entry"];
  shell.stores.set(SETTINGS_PATH, { shortcuts: { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N" }, ...options.stored });
  answerPaths(shell);
  shell.on("plugin:path|is_absolute", ({ path }) => String(path).startsWith("/"));
  shell.on("get_active_folder", () => world.folder);
  shell.on("get_projects", () => world.projects);
  shell.on("get_project", ({ id }) => {
    const found = world.projects.find((candidate) => candidate.id === id);
    if (!found) throw new FailureReply("project not found");
    return found;
  });
  shell.on("open_repository", () => null);
  shell.on("cleanup_lock_files", () => null);
  shell.on("get_commits", () => world.commits);
  shell.on("get_commit_mark", ({ commitHash }) => world.marks[String(commitHash)] ?? null);
  shell.on("get_active_commit", () => world.active);
  shell.on("need_commit", () => [world.changed, world.changed ? { "/work/office/a.txt": "Modified" } : {}]);
  shell.on("get_lock_status", () => false);
  shell.on("open", () => null);
  shell.on("plugin:watch|watch", () => 1);
  shell.on("plugin:watch|unwatch", () => null);
  shell.on("switch_to_main_mode", () => null);
  shell.on("switch_to_mini_mode", () => null);
  shell.on("plugin:window|set_always_on_top", () => null);
  shell.on("plugin:window|set_drawn_region", () => null);
  shell.on("plugin:window|is_visible", () => true);
  shell.on("plugin:window|outer_position", () => ({ ...world.position }));
  await loadPlatform();
  await renderApp("/mini/simplified-project");
  await tick(10);
  return { shell, world };
}

const headerName = () => document.querySelector(".mini-header-name")?.textContent;
const messages = () => currentNotifications().messages.map((message) => [message.kind, message.text]);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the mini window without a project", () => {
  it("without a folder offers full mode", async () => {
    const { shell } = await miniWindow();
    expect(screen.getByText("No folder detected")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Full Mode"));
    await tick(10);
    expect(shell.callsOf("switch_to_main_mode")).toEqual([{}]);
    expect(headerName()).toBe("");
  });

  it("links an unlinked folder, with the ignored types, and then shows it as the project", async () => {
    const { shell, world } = await miniWindow({ folder: "/home/me/letters", stored: { ignored_file_types: [".tmp"] } });
    expect(screen.getByText("not linked").tagName).toBe("B");
    expect(document.querySelector(".mini-folder")?.textContent).toBe("/home/me/letters");
    expect(screen.getByText("Ctrl+Shift+N Create Project")).toBeInTheDocument();
    const letters = project("letters", { name: "letters", location: "/home/me/letters" });
    shell.on("initialize_repository", () => {
      world.projects = [...world.projects, letters];
      return "letters";
    });
    shell.on("update_ignore", () => null);
    fireEvent.click(document.getElementById("mini-create-project-button")!);
    await tick(10);
    expect(shell.callsOf("initialize_repository")).toEqual([{ directory: "/home/me/letters" }]);
    expect(shell.callsOf("update_ignore")).toEqual([{ directories: ["/home/me/letters"], fileTypes: [".tmp"] }]);
    expect(messages()).toContainEqual(["success", "Create project successful"]);
    expect(shell.emitted).toContainEqual({ event: "refresh_projects", payload: {} });
    act(() => shell.deliver("refresh_projects", {}));
    await tick(10);
    expect(headerName()).toBe("letters");
  });

  it("shows why a folder cannot be linked, and forgets it when the folder changes", async () => {
    const nested = project("nested", { location: "/work/all/b" });
    const { shell, world } = await miniWindow({ folder: "/work/all", projects: [project("a", { location: "/work/all/a" }), nested] });
    fireEvent.click(document.getElementById("mini-create-project-button")!);
    await tick(10);
    expect(document.querySelector(".mini-create-result")?.textContent).toBe(
      'There are projects already linked with this path. The linked paths are "/work/all/a" and2other paths',
    );
    expect(shell.callsOf("initialize_repository")).toEqual([]);
    world.folder = "/home/me";
    await tick(1010);
    expect(document.querySelector(".mini-create-result")).toBeNull();
  });

  it("reports a failed creation and keeps the folder's result line", async () => {
    const { shell } = await miniWindow({ folder: "/home/me/letters" });
    shell.on("initialize_repository", () => {
      throw new FailureReply("App data directory not found");
    });
    fireEvent.click(document.getElementById("mini-create-project-button")!);
    await tick(10);
    expect(messages()).toContainEqual(["error", "App data directory not found"]);
    expect(shell.emitted.map((sent) => sent.event)).not.toContain("refresh_projects");
    expect(screen.getByText("not linked")).toBeInTheDocument();
  });
});

describe("the mini window's detected project", () => {
  it("follows the folder, keeps the project while no folder is shown, and yields to change_router until the folder changes", async () => {
    const { shell, world } = await miniWindow({ folder: "/work/office/plans" });
    expect(headerName()).toBe("Office plans");
    world.folder = "";
    await tick(1010);
    expect(headerName()).toBe("Office plans");

    act(() => shell.deliver("change_router", "drawings"));
    await tick(10);
    expect(headerName()).toBe("Drawings");
    await tick(3000);
    expect(headerName()).toBe("Drawings");
    world.folder = "/work/office";
    await tick(1010);
    expect(headerName()).toBe("Office plans");
  });

  it("says a project that cannot be opened does not exist", async () => {
    const { shell } = await miniWindow({ folder: "/work/office" });
    expect(shell.callsOf("open_repository")).toEqual([{ directory: "/work/office" }]);
    expect(messages()).not.toContainEqual(["error", "Project does not exist"]);
    shell.on("open_repository", () => {
      throw new FailureReply("project not found");
    });
    act(() => shell.deliver("change_router", "drawings"));
    await tick(10);
    expect(messages()).toContainEqual(["error", "Project does not exist"]);
  });

  it("opens full mode on the detected project", async () => {
    const { shell } = await miniWindow({ folder: "/work/drawings" });
    fireEvent.click(screen.getByRole("button", { name: "Full Mode" }));
    await tick(10);
    expect(shell.callsOf("switch_to_main_mode")).toEqual([{ projectId: "drawings" }]);
    fireEvent.click(screen.getByRole("button", { name: "close" }));
    await tick(10);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: false }]);
  });
});

describe("the mini window's pin", () => {
  it("keeps the window on top while pinned and ignores focus loss", async () => {
    const { shell } = await miniWindow();
    expect(shell.callsOf("plugin:window|set_always_on_top")).toEqual([{ label: "mini", alwaysOnTop: true }]);
    act(() => shell.deliver("tembrivol://focus-lost", null));
    await tick(1000);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([]);
  });

  it("while unpinned gives way to the entry strip when the focus goes elsewhere, not while dragged or with the main window open", async () => {
    const { shell, world } = await miniWindow();
    fireEvent.click(screen.getByRole("button", { name: "pin" }));
    await tick(10);
    expect(shell.callsOf("plugin:window|set_always_on_top").at(-1)).toEqual({ label: "mini", alwaysOnTop: false });
    expect(screen.getByRole("button", { name: "pin" })).toHaveAttribute("aria-pressed", "false");

    // Dragged: the window moved between the two readings.
    act(() => shell.deliver("tembrivol://focus-lost", null));
    await tick(100);
    world.position = { x: 1200, y: 300 };
    await tick(1000);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([]);

    shell.windows = ["main", "mini", "entry"];
    act(() => shell.deliver("tembrivol://focus-lost", null));
    await tick(1000);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([]);

    shell.windows = ["mini", "entry"];
    act(() => shell.deliver("tembrivol://focus-lost", null));
    await tick(650);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([]);
    await tick(100);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: false }]);
  });
});

describe("the global create_project in the mini window", () => {
  it("clicks the create button when it is shown", async () => {
    const { shell } = await miniWindow({ folder: "/home/me/letters" });
    shell.on("initialize_repository", () => "letters");
    act(() => shell.deliver("create_project", null));
    await tick(10);
    expect(shell.callsOf("initialize_repository")).toEqual([{ directory: "/home/me/letters" }]);
  });

  it("without a create button asks the main window for its dialog", async () => {
    const { shell } = await miniWindow({ folder: "" });
    act(() => shell.deliver("create_project", null));
    await tick(10);
    expect(shell.callsOf("switch_to_main_mode")).toEqual([{ setupArgs: "create_project" }]);
  });

  it("does nothing while the window is hidden", async () => {
    const { shell } = await miniWindow({ folder: "/home/me/letters" });
    shell.on("plugin:window|is_visible", () => false);
    shell.on("initialize_repository", () => "letters");
    act(() => shell.deliver("create_project", null));
    await tick(10);
    expect(shell.callsOf("initialize_repository")).toEqual([]);
  });
});

describe("the mini window's project view", () => {
  const first = commit("c1", { message: "first drawing\n", time: "2024-05-01T10:07:00Z" });
  const second = commit("c2", { message: "second drawing\n", parents: ["c1"], time: "2024-05-02T08:30:00Z" });
  const card = (hash: string) => document.querySelector<HTMLElement>(`.mini-commit-card[data-hash="${hash}"]`)!;

  it("lists the commits newest first with the active one ringed, and its mark's dot", async () => {
    const { shell, world } = await miniWindow({ folder: "/work/office" });
    world.commits = [second, first];
    world.active = "c2";
    world.marks = { c1: { name: "green", color: "#00ff00" } };
    // The window is shown again: its commits are read afresh.
    act(() => shell.deliver("on_window_show", null));
    await tick(10);
    expect([...document.querySelectorAll(".mini-commit-card")].map((element) => element.getAttribute("data-hash"))).toEqual(["c2", "c1"]);
    expect(card("c2")).toHaveClass("active");
    expect(card("c1")).not.toHaveClass("active");
    expect(card("c1").querySelector<HTMLElement>(".mini-mark-dot")!.style.background).toBe("rgb(1, 201, 158)");
    expect(card("c2").querySelector(".mini-mark-dot")).toBeNull();
    expect(card("c1").querySelector(".mini-card-time")!.textContent).toMatch(/^2024-05-0[12] \d\d:\d7$/);
    expect(card("c2").querySelector("button[aria-label='Open folder']")).not.toBeNull();
    expect(card("c1").querySelector("button[aria-label='Open folder']")).toBeNull();
  });

  it("switches to a commit with a message, and refuses while the folder has changes", async () => {
    const { shell, world } = await miniWindow({ folder: "/work/office" });
    world.commits = [second, first];
    world.active = "c2";
    shell.on("switch_commit", ({ commitHash }) => {
      world.active = String(commitHash);
      return null;
    });
    const capture = vi.spyOn(usage, "captureUsageEvent");
    act(() => shell.deliver("on_window_show", null));
    await tick(10);
    fireEvent.click(card("c1").querySelector("button[aria-label='Switch to this commit']")!);
    await tick(10);
    expect(shell.callsOf("switch_commit")).toEqual([{ directory: "/work/office", commitHash: "c1" }]);
    expect(card("c1")).toHaveClass("active");
    expect(currentNotifications().messages.at(-1)).toMatchObject({
      kind: "success",
      text: "Switch commit successful",
      durationMs: 1000,
      showIcon: false,
    });
    expect(capture).toHaveBeenCalledWith("switch_commit_success", { is_mini_mode: true, project_viewer_type: "mini" });

    world.changed = true;
    act(() => shell.deliver("tembrivol://watch", { id: 1 }));
    await tick(10);
    fireEvent.click(card("c2").querySelector("button[aria-label='Switch to this commit']")!);
    await tick(10);
    expect(shell.callsOf("switch_commit")).toHaveLength(1);
    expect(messages().at(-1)).toEqual(["error", "Folder changed, create commit first"]);
    capture.mockRestore();
  });

  it("rewords a commit from its pencil", async () => {
    const { shell, world } = await miniWindow({ folder: "/work/office" });
    world.commits = [first];
    world.active = "c1";
    shell.on("edit_commit", ({ newMessage }) => {
      world.commits = [{ ...first, message: `${String(newMessage)}\n` }];
      return null;
    });
    act(() => shell.deliver("on_window_show", null));
    await tick(10);
    fireEvent.click(card("c1").querySelector("button[aria-label='reword']")!);
    const field = card("c1").querySelector("textarea")!;
    expect(field.value).toBe("first drawing");
    fireEvent.change(field, { target: { value: "first floor plan" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await tick(10);
    expect(shell.callsOf("edit_commit")).toEqual([{ directory: "/work/office", commitHash: "c1", newMessage: "first floor plan" }]);
    expect(card("c1").querySelector("textarea")).toBeNull();
    expect(card("c1").querySelector(".mini-card-message")!.textContent).toBe("first floor plan\n");
  });

  it("commits the folder's changes and reports it as a mini commit", async () => {
    const { shell, world } = await miniWindow({ folder: "/work/office" });
    world.changed = true;
    act(() => shell.deliver("tembrivol://watch", { id: 1 }));
    await tick(10);
    shell.on("commit", () => {
      world.changed = false;
      world.commits = [first];
      world.active = "c1";
      return "c1";
    });
    const capture = vi.spyOn(usage, "captureUsageEvent");
    fireEvent.click(screen.getByRole("button", { name: "Commit" }));
    await tick(10);
    const field = document.querySelector<HTMLTextAreaElement>(".commit-popover textarea")!;
    fireEvent.change(field, { target: { value: "first drawing" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await tick(10);
    expect(shell.callsOf("commit")).toEqual([{ directory: "/work/office", message: "first drawing", author: "Tembrivol" }]);
    expect(capture).toHaveBeenCalledWith("create_commit_success", { is_mini_mode: true, project_viewer_type: "mini" });
    expect(card("c1")).toHaveClass("active");
    expect(screen.getByText("No changes to folder")).toBeInTheDocument();
    capture.mockRestore();
  });

  it("without commits says where to change files, unless the folder has changes", async () => {
    const { shell, world } = await miniWindow({ folder: "/work/office" });
    expect(document.querySelector(".mini-empty-commits")!.textContent).toBe("No commitsModify at /work/office ");
    fireEvent.click(document.querySelector(".mini-modify-path .path-text")!);
    await tick(10);
    expect(shell.callsOf("open")).toEqual([{ path: "/work/office" }]);
    world.changed = true;
    act(() => shell.deliver("tembrivol://watch", { id: 1 }));
    await tick(10);
    expect(document.querySelector(".mini-empty-commits")!.textContent).toBe("No commits");
  });
});
