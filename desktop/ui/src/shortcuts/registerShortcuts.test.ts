import { describe, expect, it, vi } from "vitest";
import { SHORTCUT_PRESSED_EVENT } from "../shell/globalShortcuts";
import { loadPlatform } from "../shell/platform";
import { FailureReply, installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { registerShortcuts } from "./registerShortcuts";

async function entryWindowWith(shortcuts?: Record<string, string>) {
  const shell = installFakeShell({ label: "entry", platform: "win32" });
  shell.stores.set(SETTINGS_PATH, shortcuts ? { shortcuts } : {});
  shell.on("plugin:global-shortcut|register", () => null);
  shell.on("plugin:global-shortcut|unregister_all", () => null);
  shell.on("switch_to_main_mode", () => null);
  shell.on("switch_to_mini_mode", () => null);
  await loadPlatform();
  return shell;
}

const registered = (shell: ReturnType<typeof installFakeShell>) =>
  shell.calls
    .filter((call) => call.cmd.startsWith("plugin:global-shortcut|"))
    .map((call) => (call.args.accelerator ? `${call.cmd} ${call.args.accelerator}` : call.cmd));

describe("registerShortcuts", () => {
  it("drops every registration, then registers both shortcuts from the merged settings", async () => {
    const shell = await entryWindowWith({ create_commit: "Alt+Shift+K" });
    await registerShortcuts();
    expect(registered(shell)).toEqual([
      "plugin:global-shortcut|unregister_all",
      "plugin:global-shortcut|register Alt+Shift+K",
      "plugin:global-shortcut|register Ctrl+Shift+N",
    ]);
  });

  it("leaves a cleared shortcut unregistered", async () => {
    const shell = await entryWindowWith({ create_commit: "", create_project: "Ctrl+Shift+N" });
    await registerShortcuts();
    expect(registered(shell)).toEqual(["plugin:global-shortcut|unregister_all", "plugin:global-shortcut|register Ctrl+Shift+N"]);
  });

  it("still registers the second shortcut when the system refuses the first", async () => {
    const shell = await entryWindowWith();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.on("plugin:global-shortcut|register", ({ accelerator }) => {
      if (accelerator === "Ctrl+Shift+S") throw new FailureReply("HotKey already registered");
      return null;
    });
    await registerShortcuts();
    shell.emitted.length = 0;
    shell.deliver(SHORTCUT_PRESSED_EVENT, { accelerator: "Ctrl+Shift+N" });
    await settle();
    expect(shell.emitted).toEqual([{ event: "create_project", payload: null }]);
  });

  it.each([
    ["Ctrl+Shift+S", "create_commit", ["main", "mini", "entry"], "switch_to_main_mode"],
    ["Ctrl+Shift+N", "create_project", ["mini", "entry"], "switch_to_mini_mode"],
  ])("pressing %s brings the current mode forward, then sends %s", async (accelerator, event, windows, modeCommand) => {
    const shell = await entryWindowWith();
    shell.windows = windows;
    await registerShortcuts();
    shell.emitted.length = 0;
    shell.deliver(SHORTCUT_PRESSED_EVENT, { accelerator });
    await settle();
    expect(shell.callsOf(modeCommand)).toHaveLength(1);
    expect(shell.emitted).toEqual([{ event, payload: null }]);
  });

  it("forgets the handlers of an earlier registration", async () => {
    const shell = await entryWindowWith();
    await registerShortcuts();
    shell.stores.get(SETTINGS_PATH)!.shortcuts = { create_commit: "Alt+C", create_project: "Alt+P" };
    await registerShortcuts();
    shell.emitted.length = 0;
    shell.deliver(SHORTCUT_PRESSED_EVENT, { accelerator: "Ctrl+Shift+S" });
    await settle();
    expect(shell.emitted).toEqual([]);
  });
});
