import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import * as usage from "../analytics/usageEvents";
import { currentNotifications } from "../notify/notifications";
import { FailureReply, installFakeShell, type FakeShell } from "../test/fakeShell";
import { commit } from "../test/records";
import { englishTexts } from "../test/renderApp";
import { changeCommitMark, deleteCommit, editCommit, switchCommit, type WindowKind } from "./commitActions";

const directory = "/work/alpha";
const target = commit("b", { message: "second drawing\n" });

let shell: FakeShell;
let locked: boolean;

beforeAll(englishTexts);
beforeEach(() => {
  locked = false;
  shell = installFakeShell();
  shell.on("get_lock_status", () => locked);
  for (const command of ["switch_commit", "edit_commit", "delete_commit", "set_commit_mark", "unset_commit_mark"]) {
    shell.on(command, () => null);
  }
});

function notices() {
  const { messages, toast } = currentNotifications();
  const message = messages.at(-1);
  return {
    toast: toast && { title: toast.title, description: toast.description, destructive: toast.destructive, durationMs: toast.durationMs },
    message: message && { kind: message.kind, text: message.text, showIcon: message.showIcon, durationMs: message.durationMs },
  };
}

describe("switchCommit", () => {
  async function run(windowKind: WindowKind, needCommit: boolean) {
    const switching: boolean[] = [];
    const switched = await switchCommit({ directory, commit: target, needCommit, windowKind, setSwitching: (flag) => switching.push(flag) });
    return { switched, switching };
  }

  it("refuses while the folder has changes before asking for the lock", async () => {
    expect(await run("main", true)).toEqual({ switched: false, switching: [] });
    expect(shell.callsOf("get_lock_status")).toEqual([]);
    expect(shell.callsOf("switch_commit")).toEqual([]);
    expect(notices().toast).toMatchObject({ title: "Folder changed, create commit first", destructive: true });

    await run("mini", true);
    expect(notices().message).toMatchObject({ kind: "error", text: "Folder changed, create commit first" });
  });

  it("refuses while a commit or switch holds the folder, and ends its switching state", async () => {
    locked = true;
    expect(await run("main", false)).toEqual({ switched: false, switching: [true, false] });
    expect(shell.callsOf("switch_commit")).toEqual([]);
    expect(notices().toast).toMatchObject({ description: "A commit is being created or switched", destructive: true });
  });

  it("switches and says so, as a toast in the main window and a plain message in the mini window", async () => {
    expect(await run("main", false)).toEqual({ switched: true, switching: [true, false] });
    expect(shell.callsOf("switch_commit")).toEqual([{ directory, commitHash: "b" }]);
    expect(notices().toast).toEqual({
      title: "Switch commit successful",
      description: "Commit switched to:second drawing\n",
      destructive: false,
      durationMs: 1600,
    });
    await run("mini", false);
    expect(notices().message).toEqual({ kind: "success", text: "Switch commit successful", showIcon: false, durationMs: 1000 });
  });

  it("a failed switch ends the switching state and shows its text", async () => {
    shell.on("switch_commit", () => {
      throw new FailureReply("Permission denied (os error 13)");
    });
    expect(await run("main", false)).toEqual({ switched: false, switching: [true, false] });
    expect(notices().message).toMatchObject({ kind: "error", text: "Permission denied (os error 13)" });
  });
});

describe("editCommit", () => {
  const edit = (needCommit: boolean) => editCommit({ directory, commitHash: "b", newMessage: " new words ", needCommit, windowKind: "main" });

  it.each([
    ["changes in the folder", true, false, "Folder changed, create commit first"],
    ["a running commit or switch", false, true, "A commit is being created or switched"],
  ])("is refused by %s", async (_, needCommit, isLocked, text) => {
    locked = isLocked;
    expect(await edit(needCommit)).toBe(false);
    expect(shell.callsOf("edit_commit")).toEqual([]);
    expect(notices().toast).toMatchObject({ description: text, destructive: true });
  });

  it("sends the message as typed, and shows a failure's text", async () => {
    expect(await edit(false)).toBe(true);
    expect(shell.callsOf("edit_commit")).toEqual([{ directory, commitHash: "b", newMessage: " new words " }]);
    shell.on("edit_commit", () => {
      throw new FailureReply("commit not found");
    });
    expect(await edit(false)).toBe(false);
    expect(notices().message).toMatchObject({ kind: "error", text: "commit not found" });
  });
});

describe("deleteCommit", () => {
  it("deletes a commit that is not active and reports it with the view", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    expect(await deleteCommit({ directory, commitHash: "b", activeCommit: "c", viewerType: "timeline" })).toBe(true);
    expect(shell.callsOf("delete_commit")).toEqual([{ directory, commitHash: "b" }]);
    expect(capture).toHaveBeenCalledWith("delete_commit_success", { project_viewer_type: "timeline" });
    capture.mockRestore();
  });

  it.each([
    ["the active commit", false, "b"],
    ["a folder held by a commit or switch", true, "c"],
  ])("leaves %s alone", async (_, isLocked, activeCommit) => {
    locked = isLocked;
    expect(await deleteCommit({ directory, commitHash: "b", activeCommit, viewerType: "logicMap" })).toBe(false);
    expect(shell.callsOf("delete_commit")).toEqual([]);
  });

  it("keeps a failure to the console", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.on("delete_commit", () => {
      throw new FailureReply("failed to collect garbage");
    });
    const before = currentNotifications();
    expect(await deleteCommit({ directory, commitHash: "b", activeCommit: "c", viewerType: "logicMap" })).toBe(false);
    expect(currentNotifications()).toBe(before);
    logged.mockRestore();
  });
});

it("changeCommitMark sets a colour by name and removes it with none", async () => {
  await changeCommitMark(directory, "b", "yellow");
  await changeCommitMark(directory, "b", null);
  expect(shell.callsOf("set_commit_mark")).toEqual([{ directory, commitHash: "b", mark: "yellow" }]);
  expect(shell.callsOf("unset_commit_mark")).toEqual([{ directory, commitHash: "b" }]);
});
