import { describe, expect, it } from "vitest";
import { installFakeShell } from "../test/fakeShell";
import { loadPlatform } from "../shell/platform";
import { handleSetupArgsChange, parseSetupArgs, repairTrailingQuote } from "./setupArgs";

describe("parseSetupArgs", () => {
  it.each([
    ["create_project D:\\work", "create_project", "D:\\work"],
    ["create_project C:\\My Files\\a b", "create_project", "C:\\My Files\\a b"],
    ["create_project", "create_project", ""],
    ["create_project ", "create_project", ""],
    ["", "", ""],
  ])("splits %j", (text, command, payload) => {
    expect(parseSetupArgs(text)).toEqual({ command, payload });
  });
});

describe("repairTrailingQuote", () => {
  it.each([
    ['C:"', "C:\\"],
    ['D:\\work"', "D:\\work\\"],
    ["D:\\work", "D:\\work"],
    ['a"b', 'a"b'],
    ["", ""],
  ])("turns %j into %j on Windows", (path, repaired) => {
    expect(repairTrailingQuote(path, "win32")).toBe(repaired);
  });

  it.each(['/home/me/say "hi"', "/home/me/plan", 'C:"'])("leaves %j as it is on Linux", (path) => {
    expect(repairTrailingQuote(path, "linux")).toBe(path);
  });
});

describe("setup arguments of a second launch", () => {
  it("open a closed main window on the drive root, its backslash put back", async () => {
    const shell = installFakeShell({ label: "entry" });
    await loadPlatform();
    shell.windows = ["mini", "entry"];
    shell.on("switch_to_main_mode", () => null);
    await handleSetupArgsChange({ setup_args: 'create_project C:"' });
    expect(shell.callsOf("switch_to_main_mode")).toStrictEqual([{ setupArgs: "create_project C:\\" }]);
  });

  it("keep a Linux folder whose name ends with a quote", async () => {
    const shell = installFakeShell({ label: "entry", platform: "linux" });
    await loadPlatform();
    shell.windows = ["mini", "entry"];
    shell.on("switch_to_main_mode", () => null);
    await handleSetupArgsChange({ setup_args: 'create_project /home/me/say "hi"' });
    expect(shell.callsOf("switch_to_main_mode")).toStrictEqual([{ setupArgs: 'create_project /home/me/say "hi"' }]);
  });

  it("reach an open main window as a request without a folder", async () => {
    const shell = installFakeShell({ label: "entry" });
    await handleSetupArgsChange({ setup_args: "create_project" });
    expect(shell.emitted).toEqual([{ event: "create_project", payload: "" }]);
  });

  it.each([[{ setup_args: "open_project D:\\work" }], [{ setup_args: 7 }], [null], ["create_project D:\\work"]])("ignore %j", async (payload) => {
    const shell = installFakeShell({ label: "entry" });
    await handleSetupArgsChange(payload);
    expect(shell.calls).toEqual([]);
  });
});
