import { act } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { loadPlatform } from "../shell/platform";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";

async function entryWindow(windows: string[]) {
  const shell = installFakeShell({ platform: "win32", label: "entry" });
  shell.windows = windows;
  shell.stores.set(SETTINGS_PATH, {});
  shell.on("plugin:global-shortcut|register", () => null);
  shell.on("plugin:global-shortcut|unregister_all", () => null);
  shell.on("switch_to_main_mode", () => null);
  await loadPlatform();
  await renderApp("/entry");
  await act(settle);
  return shell;
}

const registrations = (shell: ReturnType<typeof installFakeShell>) =>
  shell.callsOf("plugin:global-shortcut|register").map((args) => args.accelerator);

describe("the entry window", () => {
  it("registers the global shortcuts when it starts and again when the settings ask", async () => {
    const shell = await entryWindow(["entry", "mini"]);
    expect(registrations(shell)).toEqual(["Ctrl+Shift+S", "Ctrl+Shift+N"]);
    shell.stores.get(SETTINGS_PATH)!.shortcuts = { create_commit: "", create_project: "Alt+Shift+P" };
    act(() => shell.deliver("reregister_shortcuts", null));
    await act(settle);
    expect(registrations(shell)).toEqual(["Ctrl+Shift+S", "Ctrl+Shift+N", "Alt+Shift+P"]);
    expect(shell.callsOf("plugin:global-shortcut|unregister_all")).toHaveLength(2);
  });

  it("opens the closed main window for a second launch's create_project", async () => {
    const shell = await entryWindow(["entry", "mini"]);
    act(() => shell.deliver("on_setup_args_change", { setup_args: "create_project D:\\work" }));
    await act(settle);
    expect(shell.callsOf("switch_to_main_mode")).toStrictEqual([{ setupArgs: "create_project D:\\work" }]);
  });

  it("passes a second launch's create_project to the open main window", async () => {
    const shell = await entryWindow(["main", "entry", "mini"]);
    act(() => shell.deliver("on_setup_args_change", { setup_args: "create_project D:\\work" }));
    await act(settle);
    expect(shell.emitted).toContainEqual({ event: "create_project", payload: "D:\\work" });
    expect(shell.callsOf("switch_to_main_mode")).toEqual([]);
  });
});
