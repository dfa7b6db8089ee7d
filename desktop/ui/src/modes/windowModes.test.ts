import { describe, expect, it, vi } from "vitest";
import { FailureReply, installFakeShell } from "../test/fakeShell";
import { answerPaths } from "../test/fakePaths";
import { getActiveFolder, requestCreateProject, showCurrentMode, switchToMain, switchToMini } from "./windowModes";
import { CommandFailure } from "../shell/commandFailure";

describe("switchToMini", () => {
  it("asks for mini mode and closes every comparison window, and only those", async () => {
    const shell = installFakeShell();
    shell.windows = ["main", "mini", "entry", "compare-commit-1714557600000", "compare-commit-1714557600001"];
    shell.on("switch_to_mini_mode", () => null);
    await switchToMini(true, "p1");
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: true, projectId: "p1" }]);
    expect(shell.callsOf("plugin:window|close").map((args) => args.label)).toEqual(["compare-commit-1714557600000", "compare-commit-1714557600001"]);
    // The switch closes the main window and the page asking from it: the comparisons close before.
    expect(shell.calls.map((call) => call.cmd).filter((cmd) => cmd !== "plugin:window|list")).toEqual([
      "plugin:window|close",
      "plugin:window|close",
      "switch_to_mini_mode",
    ]);
  });

  it("still switches when the comparison windows cannot be listed", async () => {
    const shell = installFakeShell();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.on("plugin:window|list", () => {
      throw new FailureReply("no windows");
    });
    shell.on("switch_to_mini_mode", () => null);
    await switchToMini(false);
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: false }]);
  });

  it("neither waits for the switch nor reports its failure", async () => {
    const shell = installFakeShell();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.on("switch_to_mini_mode", () => new Promise(() => {}));
    await expect(switchToMini(false)).resolves.toBeUndefined();
    shell.on("switch_to_mini_mode", () => {
      throw new FailureReply("window error");
    });
    await expect(switchToMini(false)).resolves.toBeUndefined();
  });
});

describe("switchToMain", () => {
  it("sends only the arguments it was given and fails with the command", async () => {
    const shell = installFakeShell();
    shell.on("switch_to_main_mode", () => null);
    await switchToMain();
    await switchToMain("p1");
    expect(shell.callsOf("switch_to_main_mode")).toStrictEqual([{}, { projectId: "p1" }]);
    shell.on("switch_to_main_mode", () => {
      throw new FailureReply("window error");
    });
    await expect(switchToMain()).rejects.toEqual(new CommandFailure("switch_to_main_mode", "window error"));
  });
});

describe("showCurrentMode", () => {
  it.each([
    [["main", "mini", "entry"], "switch_to_main_mode", {}],
    [["mini", "entry"], "switch_to_mini_mode", { expanded: true }],
  ])("with the windows %j calls %s", async (windows, command, args) => {
    const shell = installFakeShell();
    shell.windows = windows;
    shell.on("switch_to_main_mode", () => null);
    shell.on("switch_to_mini_mode", () => null);
    await showCurrentMode();
    expect(shell.calls.filter((call) => call.cmd.startsWith("switch_to_"))).toStrictEqual([{ cmd: command, args }]);
  });
});

describe("requestCreateProject", () => {
  it("focuses an open main window and tells every window", async () => {
    const shell = installFakeShell();
    await requestCreateProject("/home/u/docs");
    expect(shell.callsOf("plugin:window|set_focus")).toEqual([{ label: "main" }]);
    expect(shell.emitted).toEqual([{ event: "create_project", payload: "/home/u/docs" }]);
  });

  it("opens a closed main window with the request as setup arguments", async () => {
    const shell = installFakeShell();
    shell.windows = ["mini", "entry"];
    shell.on("switch_to_main_mode", () => null);
    await requestCreateProject("D:\\my work");
    expect(shell.callsOf("switch_to_main_mode")).toStrictEqual([{ setupArgs: "create_project D:\\my work" }]);
    expect(shell.emitted).toEqual([]);
  });
});

describe("getActiveFolder", () => {
  it.each([
    ["a folder with a parent", "/home/u/docs", "/home/u/docs"],
    ["a folder below the root", "/docs", "/docs"],
    ["a path without a parent", "docs", "docs"],
  ])("answers %s", async (_, answer, expected) => {
    const shell = installFakeShell();
    answerPaths(shell);
    shell.on("get_active_folder", () => answer);
    expect(await getActiveFolder()).toBe(expected);
  });

  it("answers an empty text on any failure", async () => {
    const shell = installFakeShell();
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    answerPaths(shell);
    shell.on("get_active_folder", () => "/home/u/docs");
    shell.on("plugin:path|dirname", () => {
      throw new FailureReply("path error");
    });
    expect(await getActiveFolder()).toBe("");
    expect(logged).toHaveBeenCalledWith("getActiveFolder error", new CommandFailure("plugin:path|dirname", "path error"));
  });
});
