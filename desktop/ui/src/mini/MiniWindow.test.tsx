import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { currentNotifications } from "../notify/notifications";
import type { Project } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { answerPaths } from "../test/fakePaths";
import { CommandFailure, installFakeShell, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";
import { project } from "../test/records";

const office = project("office", { name: "Office plans", location: "/work/office" });
const drawings = project("drawings", { name: "Drawings", location: "/work/drawings" });

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

/** The mini window over a fake shell whose file manager shows `world.folder`. */
async function miniWindow(options: { projects?: Project[]; folder?: string; stored?: Record<string, unknown> } = {}) {
  const world = { folder: options.folder ?? "", projects: options.projects ?? [office, drawings], position: { x: 1610, y: 190 } };
  const shell = installFakeShell({ platform: "linux", label: "mini" });
  shell.windows = ["mini", "entry"];
  shell.stores.set(SETTINGS_PATH, { shortcuts: { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N" }, ...options.stored });
  answerPaths(shell);
  shell.on("plugin:path|is_absolute", ({ path }) => String(path).startsWith("/"));
  shell.on("get_active_folder", () => world.folder);
  shell.on("get_projects", () => world.projects);
  shell.on("get_project", ({ id }) => {
    const found = world.projects.find((candidate) => candidate.id === id);
    if (!found) throw new CommandFailure("project not found");
    return found;
  });
  shell.on("open_repository", () => null);
  shell.on("cleanup_lock_files", () => null);
  shell.on("get_commits", () => []);
  shell.on("get_active_commit", () => "");
  shell.on("need_commit", () => [false, {}]);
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
      throw new CommandFailure("App data directory not found");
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
      throw new CommandFailure("project not found");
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
