import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DiffAnswer } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { FailureReply, installFakeShell, type FakeShell } from "../test/fakeShell";
import { diffMeta } from "../test/records";
import { compareCommits } from "./compareCommits";
import { CommandFailure } from "../shell/commandFailure";

const folder = diffMeta(0, { is_dir: true });

describe("compareCommits", () => {
  let shell: FakeShell;
  beforeEach(async () => {
    shell = installFakeShell({ platform: "linux" });
    await loadPlatform();
    vi.spyOn(console, "log").mockImplementation(() => {});
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  async function rowsFor(answer: DiffAnswer) {
    shell.on("diff_commits", () => answer);
    const rows = await compareCommits("/p", "src", "tgt");
    return rows.map((row) => [row.name, row.status, row.path]);
  }

  it("asks for the two commits by name and logs the raw answer", async () => {
    const answer: DiffAnswer = { "/p/a.txt": ["Added", diffMeta(1), null] };
    shell.on("diff_commits", () => answer);
    const rows = await compareCommits("/p", "src", "tgt");
    expect(shell.callsOf("diff_commits")).toEqual([{ directory: "/p", sourceCommit: "src", targetCommit: "tgt" }]);
    expect(console.log).toHaveBeenCalledWith("origin diff result", answer);
    expect(rows).toEqual([{ status: "Deleted", path: "/p/a.txt", name: "a.txt", source: diffMeta(1), target: null }]);
  });

  it.each<[string, DiffAnswer, string[][]]>([
    [
      "turns Added and Deleted round and keeps the others",
      {
        "/p/only-source": ["Added", diffMeta(1), null],
        "/p/only-target": ["Deleted", null, diffMeta(2)],
        "/p/changed": ["Modified", diffMeta(3), diffMeta(4)],
        "/p/same": ["Unchanged", diffMeta(5), diffMeta(5)],
      },
      [
        ["changed", "Modified", "/p/changed"],
        ["only-source", "Deleted", "/p/only-source"],
        ["only-target", "Added", "/p/only-target"],
        ["same", "Unchanged", "/p/same"],
      ],
    ],
    [
      "drops every entry that is a folder on either side, keeping the files inside",
      {
        "/p": ["Unchanged", folder, folder],
        "/p/new": ["Added", folder, null],
        "/p/new/f.txt": ["Added", diffMeta(1), null],
        "/p/was-folder": ["Modified", folder, diffMeta(2)],
        "/p/now-folder": ["Modified", diffMeta(2), folder],
      },
      [["f.txt", "Deleted", "/p/new/f.txt"]],
    ],
    [
      "sorts by the last component with the Chinese collation (Han by reading), not by path",
      {
        "/p/z/b.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/a/c.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/B.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/a.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/中.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/阿.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/10.txt": ["Modified", diffMeta(1), diffMeta(2)],
        "/p/2.txt": ["Modified", diffMeta(1), diffMeta(2)],
      },
      [
        ["10.txt", "Modified", "/p/10.txt"],
        ["2.txt", "Modified", "/p/2.txt"],
        ["阿.txt", "Modified", "/p/阿.txt"],
        ["中.txt", "Modified", "/p/中.txt"],
        ["a.txt", "Modified", "/p/a.txt"],
        ["b.txt", "Modified", "/p/z/b.txt"],
        ["B.txt", "Modified", "/p/B.txt"],
        ["c.txt", "Modified", "/p/a/c.txt"],
      ],
    ],
    ["answers no rows for an empty answer", {}, []],
  ])("%s", async (_, answer, expected) => {
    expect(await rowsFor(answer)).toEqual(expected);
  });

  it("rejects with the command's failure text", async () => {
    shell.on("diff_commits", () => {
      throw new FailureReply("object not found");
    });
    await expect(compareCommits("/p", "src", "tgt")).rejects.toEqual(new CommandFailure("diff_commits", "object not found"));
  });
});
