import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadPlatform } from "../shell/platform";
import { answerPaths } from "../test/fakePaths";
import { installFakeShell, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";
import { project } from "../test/records";

const office = project("office", { name: "Office plans", location: "/work/office" });
const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

async function entryStrip(folder: string, changedFolders: string[] = []) {
  const world = { folder, changed: new Set(changedFolders) };
  const shell = installFakeShell({ platform: "linux", label: "entry" });
  shell.windows = ["mini", "entry"];
  shell.stores.set(SETTINGS_PATH, {});
  answerPaths(shell);
  shell.on("plugin:path|is_absolute", ({ path }) => String(path).startsWith("/"));
  shell.on("plugin:global-shortcut|register", () => null);
  shell.on("plugin:global-shortcut|unregister_all", () => null);
  shell.on("get_active_folder", () => world.folder);
  shell.on("get_projects", () => [office]);
  shell.on("need_commit", ({ directory }) => [world.changed.has(String(directory)), {}]);
  shell.on("plugin:watch|watch", ({ path }) => `watch ${path}`);
  shell.on("plugin:watch|unwatch", () => null);
  shell.on("switch_to_main_mode", () => null);
  shell.on("switch_to_mini_mode", () => null);
  shell.on("quit_app", () => null);
  await loadPlatform();
  await renderApp("/entry");
  await tick(10);
  return { shell, world, strip: () => document.querySelector(".entry-strip")! };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the entry strip", () => {
  it("is grey without a project and primary with one, and shows the project's changes after its folder's watch reports them", async () => {
    const { shell, world, strip } = await entryStrip("/home/me/letters");
    expect(strip()).toHaveClass("unlinked");
    expect(shell.callsOf("need_commit")).toEqual([]);

    world.folder = "/work/office/plans";
    await tick(1010);
    expect(strip()).toHaveClass("linked");
    expect(strip()).not.toHaveClass("changed");
    expect(shell.callsOf("plugin:watch|watch")).toEqual([{ path: "/work/office", recursive: true, delayMs: 2000 }]);

    world.changed.add("/work/office");
    act(() => shell.deliver("tembrivol://watch", { id: "watch /work/office" }));
    await tick(10);
    expect(strip()).toHaveClass("linked changed");

    // Closing the file manager keeps the project, its colour and its changes.
    world.folder = "";
    await tick(1010);
    expect(strip()).toHaveClass("linked changed");
  });

  it("opens the mini window, and while expanded full mode and quit", async () => {
    const { shell } = await entryStrip("");
    fireEvent.click(screen.getByRole("button", { name: "mini" }));
    expect(screen.queryByRole("button", { name: "quit" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "expand" }));
    fireEvent.click(screen.getByRole("button", { name: "main" }));
    fireEvent.click(screen.getByRole("button", { name: "quit" }));
    await tick(10);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: true }]);
    expect(shell.callsOf("switch_to_main_mode")).toEqual([{}]);
    expect(shell.callsOf("quit_app")).toEqual([{}]);
    fireEvent.click(screen.getByRole("button", { name: "collapse" }));
    expect(screen.queryByRole("button", { name: "quit" })).toBeNull();
  });
});
