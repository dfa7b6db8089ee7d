import { describe, expect, it } from "vitest";
import { FailureReply, installFakeShell } from "../test/fakeShell";
import { exportLogs, logExportStamp } from "./exportLogs";
import { CommandFailure } from "../shell/commandFailure";

describe("the log export's date stamp", () => {
  it.each([
    [new Date(2026, 2, 4, 9, 5, 2), "20260304-090502"],
    [new Date(2026, 11, 31, 23, 59, 59), "20261231-235959"],
    [new Date(999, 0, 1, 0, 0, 0), "09990101-000000"],
  ])("of %s is %j", (date, stamp) => {
    expect(logExportStamp(date)).toBe(stamp);
  });
});

function logShell(chosen: string | null) {
  const shell = installFakeShell();
  shell.on("get_log_dir", () => "/home/u/.local/share/app/logs");
  shell.on("plugin:path|download_dir", () => "/home/u/Downloads");
  shell.on("plugin:dialog|save", () => chosen);
  shell.on("copy_dir", () => null);
  return shell;
}

describe("exportLogs", () => {
  const now = new Date(2026, 0, 2, 3, 4, 5);

  it("copies the log folder to the chosen path and answers it", async () => {
    const shell = logShell("/media/usb/logs");
    expect(await exportLogs(now)).toBe("/media/usb/logs");
    expect(shell.callsOf("plugin:dialog|save")).toEqual([{ title: "", defaultPath: "/home/u/Downloads/logs-20260102-030405" }]);
    expect(shell.callsOf("copy_dir")).toEqual([{ sourcePath: "/home/u/.local/share/app/logs", targetPath: "/media/usb/logs" }]);
  });

  it("copies nothing when the user cancels", async () => {
    const shell = logShell(null);
    expect(await exportLogs(now)).toBeUndefined();
    expect(shell.callsOf("copy_dir")).toEqual([]);
  });

  it("fails when the copy fails", async () => {
    const shell = logShell("/media/usb/logs");
    shell.on("copy_dir", () => {
      throw new FailureReply("copy_dir: no such folder");
    });
    await expect(exportLogs(now)).rejects.toEqual(new CommandFailure("copy_dir", "copy_dir: no such folder"));
  });
});
