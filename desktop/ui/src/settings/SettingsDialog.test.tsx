import { act, fireEvent, screen, within } from "@testing-library/react";
import i18n from "i18next";
import { afterEach, describe, expect, it } from "vitest";
import { currentNotifications } from "../notify/notifications";
import { loadPlatform } from "../shell/platform";
import { answerRegistry } from "../test/fakeRegistry";
import { FailureReply, installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { project } from "../test/records";
import { renderApp } from "../test/renderApp";

const plans = project("plans", { location: "/home/u/plans" });
const gone = project("gone", { location: "/media/usb/gone", location_existing: false });

async function settingsDialog(options: { stored?: Record<string, unknown>; projects?: (typeof plans)[]; platform?: string } = {}) {
  const shell = installFakeShell({ platform: options.platform ?? "linux", label: "main" });
  shell.stores.set(SETTINGS_PATH, {
    shortcuts: { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N" },
    closing_method: "to_mini",
    ...options.stored,
  });
  answerRegistry(shell, options.projects ?? [plans, gone]);
  const answers: [string, unknown][] = [
    ["plugin:window|set_close_intercepted", null],
    ["plugin:global-shortcut|unregister_all", null],
    ["plugin:global-shortcut|is_registered", false],
    ["plugin:autostart|is_enabled", true],
    ["plugin:autostart|enable", null],
    ["plugin:autostart|disable", null],
    ["get_log_level", "info"],
    ["set_log_level", null],
    ["update_ignore", null],
    ["get_log_dir", "/home/u/.local/share/app/logs"],
    ["open", null],
  ];
  for (const [command, answer] of answers) shell.on(command, () => answer);
  await loadPlatform();
  const view = await renderApp("/");
  await act(settle);
  fireEvent.keyDown(screen.getByRole("button", { name: "user" }), { key: "Enter" });
  fireEvent.click(await screen.findByRole("menuitem", { name: "Settings" }));
  const dialog = within(await screen.findByRole("dialog", { name: "Settings" }));
  await act(settle);
  return { shell, dialog, ...view };
}

const settingsFile = (shell: ReturnType<typeof installFakeShell>) => shell.stores.get(SETTINGS_PATH)!;
const emittedEvents = (shell: ReturnType<typeof installFakeShell>) => shell.emitted.map((emitted) => emitted.event);

afterEach(async () => {
  await i18n.changeLanguage("en-US");
});

describe("opening and closing the settings", () => {
  it("pauses the global shortcuts while open, shows what is stored, and focuses nothing", async () => {
    const { shell, dialog } = await settingsDialog();
    expect(shell.callsOf("plugin:global-shortcut|unregister_all")).toHaveLength(1);
    expect(emittedEvents(shell)).not.toContain("reregister_shortcuts");
    expect(dialog.getByRole("textbox", { name: "Create Commit" })).toHaveValue("Ctrl+Shift+S");
    expect(dialog.getByRole("textbox", { name: "Create Project" })).toHaveValue("Ctrl+Shift+N");
    expect(dialog.getByRole("radio", { name: "Switch to Mini Mode" })).toBeChecked();
    expect(dialog.getByRole("checkbox", { name: "Launch at startup" })).toBeChecked();
    expect(dialog.getByRole("combobox", { name: "Log level" })).toHaveValue("info");
    expect(screen.getByRole("dialog")).not.toContainElement(document.activeElement as HTMLElement);
  });

  it.each([
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "close" }))],
    ["Escape", () => fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" })],
    ["the page going away", () => window.dispatchEvent(new Event("pagehide"))],
  ])("asks for the shortcuts again after %s", async (_, leave) => {
    const { shell } = await settingsDialog();
    act(leave);
    await act(settle);
    expect(emittedEvents(shell)).toContain("reregister_shortcuts");
  });

  it("asks for the shortcuts again when its window's view goes", async () => {
    const { shell, unmount } = await settingsDialog();
    unmount();
    await act(settle);
    expect(emittedEvents(shell)).toContain("reregister_shortcuts");
  });
});

describe("the platform's branch", () => {
  it.each([
    ["linux", true, "Ctrl"],
    ["win32", true, "Ctrl"],
    ["darwin", false, "⌘"],
  ])("on %s offers Launch at startup: %s, and shows %s in the example", async (platform, offered, modifier) => {
    const { dialog } = await settingsDialog({ platform });
    expect(dialog.queryByRole("checkbox", { name: "Launch at startup" }) !== null).toBe(offered);
    expect(dialog.getByRole("textbox", { name: "Create Commit" })).toHaveAttribute(
      "placeholder",
      `Press the shortcut key combination on the keyboard, eg. ${modifier}+Shift+A`,
    );
  });
});

describe("recording a shortcut", () => {
  const keyDown = (field: HTMLElement, key: string, code: string, held: { ctrlKey?: boolean; shiftKey?: boolean; altKey?: boolean } = {}) =>
    act(async () => {
      fireEvent.keyDown(field, { key, code, ...held });
      await settle();
    });

  it("stores a new combination, and refuses one the other shortcut holds", async () => {
    const { shell, dialog } = await settingsDialog();
    const field = dialog.getByRole("textbox", { name: "Create Commit" });
    await keyDown(field, "K", "KeyK", { ctrlKey: true, altKey: true });
    expect(field).toHaveValue("Ctrl+Alt+K");
    expect(settingsFile(shell).shortcuts).toEqual({ create_commit: "Ctrl+Alt+K", create_project: "Ctrl+Shift+N" });

    await keyDown(field, "N", "KeyN", { ctrlKey: true, shiftKey: true });
    expect(dialog.getAllByRole("alert")[0]).toHaveTextContent("Shortcut already in use");
    expect(field).toHaveValue("Ctrl+Alt+K");
    expect(settingsFile(shell).shortcuts).toEqual({ create_commit: "Ctrl+Alt+K", create_project: "Ctrl+Shift+N" });
  });

  it("refuses a key the shortcut service cannot take", async () => {
    const { shell, dialog } = await settingsDialog();
    shell.on("plugin:global-shortcut|is_registered", () => {
      throw new FailureReply("global-shortcut: AcceleratorParseError: unknown key ß");
    });
    const field = dialog.getByRole("textbox", { name: "Create Commit" });
    await keyDown(field, "ß", "Minus", { ctrlKey: true });
    expect(dialog.getAllByRole("alert")[0]).toHaveTextContent("Shortcut does not support the entered characters");
    expect(field).toHaveValue("Ctrl+Shift+S");
  });

  it.each([
    ["a letter alone", "a", "KeyA", {}],
    ["Shift alone", "Shift", "ShiftLeft", { shiftKey: true }],
  ])("takes %s as no shortcut and stores it cleared", async (_, key, code, held) => {
    const { shell, dialog } = await settingsDialog();
    const field = dialog.getByRole("textbox", { name: "Create Project" });
    await keyDown(field, key, code, held);
    expect(field).toHaveValue("");
    expect(settingsFile(shell).shortcuts).toEqual({ create_commit: "Ctrl+Shift+S", create_project: "" });
  });

  it("clears with the clear button and keeps the field focused", async () => {
    const { shell, dialog } = await settingsDialog();
    const field = dialog.getByRole("textbox", { name: "Create Commit" });
    fireEvent.click(dialog.getAllByRole("button", { name: "clear" })[0]);
    await act(settle);
    expect(field).toHaveValue("");
    expect(field).toHaveFocus();
    expect(settingsFile(shell).shortcuts).toMatchObject({ create_commit: "" });
  });
});

describe("the general settings", () => {
  it("switches the language at once and stores it", async () => {
    const { shell, dialog } = await settingsDialog();
    fireEvent.change(dialog.getByRole("combobox", { name: "Choose Language" }), { target: { value: "zh-CN" } });
    await act(settle);
    expect(i18n.language).toBe("zh-CN");
    expect(settingsFile(shell).language).toBe("zh-CN");
  });

  it("switches start at logon on and off", async () => {
    const { shell, dialog } = await settingsDialog();
    const box = dialog.getByRole("checkbox", { name: "Launch at startup" });
    fireEvent.click(box);
    await act(settle);
    fireEvent.click(box);
    await act(settle);
    expect(shell.calls.map((call) => call.cmd).filter((cmd) => /autostart\|(en|dis)able/.test(cmd))).toEqual([
      "plugin:autostart|disable",
      "plugin:autostart|enable",
    ]);
  });

  it("stores the closing method", async () => {
    const { shell, dialog } = await settingsDialog();
    fireEvent.click(dialog.getByRole("radio", { name: "Exit" }));
    await act(settle);
    expect(settingsFile(shell).closing_method).toBe("exits_app");
  });
});

describe("the diagnose settings", () => {
  it("shows no level when the level cannot be read, and sets a chosen one", async () => {
    const { shell: opened } = await settingsDialog();
    opened.on("get_log_level", () => {
      throw new FailureReply("no settings");
    });
    fireEvent.click(screen.getByRole("button", { name: "close" }));
    await act(settle);
    fireEvent.keyDown(screen.getByRole("button", { name: "user" }), { key: "Enter" });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Settings" }));
    await act(settle);
    const level = within(screen.getByRole("dialog", { name: "Settings" })).getByRole("combobox", { name: "Log level" });
    expect(level).toHaveValue("");
    fireEvent.change(level, { target: { value: "trace" } });
    await act(settle);
    expect(opened.callsOf("set_log_level")).toEqual([{ level: "trace" }]);
  });

  it.each([
    ["a saved export", "/media/usb/logs", null, "Log saved successfully", false],
    ["a failed copy", "/media/usb/logs", "copy_dir: failed", "Log file not found", true],
  ])("tells of %s", async (_, chosen, copyFailure, title, destructive) => {
    const { shell, dialog } = await settingsDialog();
    shell.on("plugin:path|download_dir", () => "/home/u/Downloads");
    shell.on("plugin:dialog|save", () => chosen);
    shell.on("copy_dir", () => {
      if (copyFailure) throw new FailureReply(copyFailure);
      return null;
    });
    fireEvent.click(dialog.getByRole("button", { name: "Export exception log" }));
    await act(settle);
    expect(currentNotifications().toast).toMatchObject({ title, destructive });
  });

  it("shows nothing when the save dialog is cancelled", async () => {
    const { shell, dialog } = await settingsDialog();
    shell.on("plugin:path|download_dir", () => "/home/u/Downloads");
    shell.on("plugin:dialog|save", () => null);
    const before = currentNotifications().toast;
    fireEvent.click(dialog.getByRole("button", { name: "Export exception log" }));
    await act(settle);
    expect(currentNotifications().toast).toBe(before);
    expect(shell.callsOf("copy_dir")).toEqual([]);
  });

  it("opens the log folder for deleting, and tells when it cannot", async () => {
    const { shell, dialog } = await settingsDialog();
    fireEvent.click(dialog.getByRole("button", { name: "Delete logs" }));
    await act(settle);
    expect(shell.callsOf("open")).toEqual([{ path: "/home/u/.local/share/app/logs" }]);
    shell.on("open", () => {
      throw new FailureReply("open: not a folder");
    });
    fireEvent.click(dialog.getByRole("button", { name: "Delete logs" }));
    await act(settle);
    expect(currentNotifications().toast).toMatchObject({ title: "Log file not found", destructive: true });
  });
});

describe("the ignored file types", () => {
  const typeField = (dialog: ReturnType<typeof within>) => dialog.getByPlaceholderText("Please type an extension, starting with a dot, e.g. '.tmp'");
  const add = async (dialog: ReturnType<typeof within>, text: string, by: "button" | "enter" = "button") => {
    fireEvent.change(typeField(dialog), { target: { value: text } });
    if (by === "enter") fireEvent.keyDown(typeField(dialog), { key: "Enter" });
    else fireEvent.click(dialog.getByRole("button", { name: "Add" }));
    await act(settle);
  };

  it("stores an added type and sends the list to the projects whose folder exists", async () => {
    const { shell, dialog } = await settingsDialog({ stored: { ignored_file_types: [".tmp"] } });
    await add(dialog, ".Bak2", "enter");
    expect(settingsFile(shell).ignored_file_types).toEqual([".tmp", ".Bak2"]);
    expect(shell.callsOf("update_ignore")).toEqual([{ directories: ["/home/u/plans"], fileTypes: [".tmp", ".Bak2"] }]);
    expect(typeField(dialog)).toHaveValue("");
    expect(dialog.getByText(".Bak2")).toBeInTheDocument();
  });

  it("sends an empty list of folders when there are no projects", async () => {
    const { shell, dialog } = await settingsDialog({ projects: [] });
    await add(dialog, ".tmp");
    expect(shell.callsOf("update_ignore")).toEqual([{ directories: [], fileTypes: [".tmp"] }]);
  });

  it.each([
    [".TMP", ".TMP already added", false],
    [".my-type", "Invalid input extension, please type an extension, starting with a dot, e.g. '.tmp'", true],
    ["tmp", "Invalid input extension, please type an extension, starting with a dot, e.g. '.tmp'", true],
  ])("refuses %j with the toast %j", async (text, title, destructive) => {
    const { shell, dialog } = await settingsDialog({ stored: { ignored_file_types: [".tmp"] } });
    await add(dialog, text);
    expect(currentNotifications().toast).toMatchObject({ title, destructive });
    expect(typeField(dialog)).toHaveValue("");
    expect(settingsFile(shell).ignored_file_types).toEqual([".tmp"]);
    expect(shell.callsOf("update_ignore")).toEqual([]);
  });

  it("deletes a type and sends the shorter list", async () => {
    const { shell, dialog } = await settingsDialog({ stored: { ignored_file_types: [".tmp", ".bak"] } });
    fireEvent.click(dialog.getByRole("button", { name: "delete .tmp" }));
    await act(settle);
    expect(settingsFile(shell).ignored_file_types).toEqual([".bak"]);
    expect(shell.callsOf("update_ignore")).toEqual([{ directories: ["/home/u/plans"], fileTypes: [".bak"] }]);
  });

  it("does not add while an input method confirms a candidate", async () => {
    const { shell, dialog } = await settingsDialog();
    fireEvent.change(typeField(dialog), { target: { value: ".dwg" } });
    fireEvent.keyDown(typeField(dialog), { key: "Enter", keyCode: 229 });
    await act(settle);
    expect(shell.callsOf("update_ignore")).toEqual([]);
    expect(typeField(dialog)).toHaveValue(".dwg");
  });
});
