import { describe, expect, it } from "vitest";
import { ENDPOINTS } from "../config";
import { loadPlatform } from "../shell/platform";
import { installFakeShell, SETTINGS_PATH } from "../test/fakeShell";
import { getEndpoint, getSetting, initShortcuts, setSetting, setShortcut, SETTINGS_FILE, type SettingKey } from "./settings";

async function shellWith(options: { platform?: string; zhResource?: boolean; stored?: Record<string, unknown> }) {
  const shell = installFakeShell(options);
  shell.stores.set(SETTINGS_PATH, { ...options.stored });
  await loadPlatform();
  return shell;
}

const settingsFile = (shell: ReturnType<typeof installFakeShell>) => shell.stores.get(SETTINGS_PATH)!;
const settingsAnnouncements = (shell: ReturnType<typeof installFakeShell>) =>
  shell.emitted.filter((emitted) => emitted.event === "on_settings_updated");

describe("settings file", () => {
  it("lives in the application data folder under its fixed name", () => {
    expect(SETTINGS_FILE).toBe(SETTINGS_PATH);
  });
});

describe("first read of a setting from an empty file", () => {
  it.each<[string, { platform: string; zhResource: boolean }, SettingKey, unknown]>([
    ["Windows shortcuts", { platform: "win32", zhResource: false }, "shortcuts", { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N" }],
    [
      "Linux takes the Windows shortcuts",
      { platform: "linux", zhResource: false },
      "shortcuts",
      { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N" },
    ],
    [
      "shortcuts on macOS",
      { platform: "darwin", zhResource: false },
      "shortcuts",
      { create_commit: "Command+Shift+S", create_project: "Command+Shift+N" },
    ],
    ["the Chinese edition's app type", { platform: "win32", zhResource: true }, "app_type", "China"],
    ["the global edition's app type", { platform: "win32", zhResource: false }, "app_type", "Global"],
    ["the Chinese edition's language", { platform: "win32", zhResource: true }, "language", "zh-CN"],
    ["the global edition's language", { platform: "linux", zhResource: false }, "language", "en-US"],
    ["the endpoints", { platform: "win32", zhResource: false }, "endpoint", ENDPOINTS],
  ])("answers and stores %s", async (_, options, key, expected) => {
    const shell = await shellWith(options);
    expect(await getSetting(key)).toEqual(expected);
    expect(settingsFile(shell)[key]).toEqual(expected);
    expect(shell.callsOf("plugin:store|save")).toHaveLength(1);
    expect(settingsAnnouncements(shell)).toEqual([{ event: "on_settings_updated", payload: {} }]);
  });

  it.each<SettingKey>(["closing_method", "ignored_file_types"])("leaves %s unset: it has no default", async (key) => {
    const shell = await shellWith({});
    expect(await getSetting(key)).toBeUndefined();
    expect(settingsFile(shell)).not.toHaveProperty(key);
    expect(shell.callsOf("plugin:store|set")).toEqual([]);
  });
});

describe("reading a stored setting", () => {
  it("answers a stored value without writing anything", async () => {
    const shell = await shellWith({ stored: { closing_method: "exits_app", language: "en-US" }, zhResource: true });
    expect(await getSetting("closing_method")).toBe("exits_app");
    expect(await getSetting("language")).toBe("en-US");
    expect(shell.callsOf("plugin:store|set")).toEqual([]);
  });

  it.each([[""], [null], [0], [false]])("replaces the empty value %j by the default", async (empty) => {
    const shell = await shellWith({ stored: { app_type: empty } });
    expect(await getSetting("app_type")).toBe("Global");
    expect(settingsFile(shell).app_type).toBe("Global");
  });

  it("reads the file anew each time, so another window's write is seen", async () => {
    const shell = await shellWith({ stored: { closing_method: "to_mini" } });
    expect(await getSetting("closing_method")).toBe("to_mini");
    settingsFile(shell).closing_method = "exits_app";
    expect(await getSetting("closing_method")).toBe("exits_app");
  });
});

describe("writing a setting", () => {
  it("stores, then saves, then tells every window, and answers the value", async () => {
    const shell = await shellWith({});
    expect(await setSetting("closing_method", "to_mini")).toBe("to_mini");
    expect(shell.calls.map((call) => call.cmd)).toEqual(["plugin:os|platform", "plugin:store|set", "plugin:store|save", "plugin:event|emit"]);
    expect(shell.callsOf("plugin:store|set")).toEqual([{ path: SETTINGS_PATH, key: "closing_method", value: "to_mini" }]);
    expect(settingsAnnouncements(shell)).toHaveLength(1);
  });

  it("fails to the caller when the store refuses, and announces nothing", async () => {
    const shell = await shellWith({});
    shell.on("plugin:store|save", () => {
      throw new Error("disk full");
    });
    await expect(setSetting("language", "zh-CN")).rejects.toMatchObject({ command: "plugin:store|save", text: expect.stringMatching(/disk full/) });
    expect(settingsAnnouncements(shell)).toEqual([]);
  });

  it("replaces one shortcut and keeps the other", async () => {
    const shell = await shellWith({ stored: { shortcuts: { create_commit: "Ctrl+Alt+C", create_project: "Ctrl+Alt+P" } } });
    await setShortcut("create_project", "");
    expect(settingsFile(shell).shortcuts).toEqual({ create_commit: "Ctrl+Alt+C", create_project: "" });
  });
});

describe("initShortcuts", () => {
  const windowsDefaults = { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N" };

  it.each<[string, unknown, Record<string, string>, boolean]>([
    ["no stored object", undefined, windowsDefaults, true],
    ["only create_commit stored", { create_commit: "Ctrl+Alt+C" }, { create_commit: "Ctrl+Alt+C", create_project: "Ctrl+Shift+N" }, true],
    [
      "an object equal to the merge",
      { create_project: "Ctrl+Shift+N", create_commit: "Alt+Shift+K" },
      { create_commit: "Alt+Shift+K", create_project: "Ctrl+Shift+N" },
      false,
    ],
    ["a cleared shortcut", { create_commit: "", create_project: "Ctrl+Shift+N" }, { create_commit: "", create_project: "Ctrl+Shift+N" }, false],
    ["an entry that is not a text", { create_commit: 7, create_project: "Ctrl+Shift+N" }, windowsDefaults, true],
    ["a value that is not an object", "Ctrl+Shift+S", windowsDefaults, true],
    ["a list", ["Ctrl+Shift+S"], windowsDefaults, true],
  ])("with %s", async (_, stored, expected, rewritten) => {
    const shell = await shellWith({ platform: "win32", stored: stored === undefined ? {} : { shortcuts: stored } });
    expect(await initShortcuts()).toEqual(expected);
    expect(shell.callsOf("plugin:store|set")).toHaveLength(rewritten ? 1 : 0);
    expect(settingsAnnouncements(shell)).toHaveLength(rewritten ? 1 : 0);
    if (rewritten) expect(settingsFile(shell).shortcuts).toEqual(expected);
  });

  it("keeps entries it does not know", async () => {
    const stored = { create_commit: "Ctrl+Shift+S", create_project: "Ctrl+Shift+N", other: "Alt+X" };
    const shell = await shellWith({ platform: "win32", stored: { shortcuts: stored } });
    expect(await initShortcuts()).toEqual(stored);
    expect(shell.callsOf("plugin:store|set")).toEqual([]);
  });
});

describe("getEndpoint", () => {
  it.each<[string, Record<string, unknown>, boolean, string]>([
    ["the default of the global edition", {}, false, ENDPOINTS.Global],
    ["the default of the Chinese edition", {}, true, ENDPOINTS.China],
    [
      "the stored entry of the stored app type",
      { app_type: "China", endpoint: { China: "https://a.example", Global: "https://b.example" } },
      false,
      "https://a.example",
    ],
  ])("answers %s", async (_, stored, zhResource, expected) => {
    await shellWith({ stored, zhResource });
    expect(await getEndpoint()).toBe(expected);
  });
});
