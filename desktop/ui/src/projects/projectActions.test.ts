import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadPlatform } from "../shell/platform";
import { answerRegistry, type FakeRegistry } from "../test/fakeRegistry";
import { installFakeShell, type FakeShell } from "../test/fakeShell";
import { project } from "../test/records";
import { dropReplacedRecord, removeProject, renameProject } from "./projectActions";
import { renameFailureText } from "./projectFolder";
import { CommandFailure } from "../shell/commandFailure";

const plans = project("id_home_u_plans", { name: "plans", location: "/home/u/plans" });

let shell: FakeShell;
let registry: FakeRegistry;

beforeEach(async () => {
  shell = installFakeShell({ platform: "linux" });
  registry = answerRegistry(shell, [plans]);
  registry.covers.set("id_home_u_plans.png", "cover");
  await loadPlatform();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

const commandOrder = () =>
  shell.calls
    .map((call) => call.cmd)
    .filter((cmd) => !cmd.startsWith("plugin:fs") && !cmd.startsWith("plugin:os") && cmd !== "get_project_covers_folder");

describe("renameProject", () => {
  it("without the folder renames the record only", async () => {
    await expect(renameProject(plans.id, "Plans 2024", false)).resolves.toBe(plans.id);
    expect(commandOrder()).toEqual(["rename_project"]);
    expect(registry.projects).toEqual([expect.objectContaining({ id: plans.id, name: "Plans 2024" })]);
  });

  it("with the folder and the name it already has leaves folder and history alone", async () => {
    await expect(renameProject(plans.id, "plans", true)).resolves.toBe(plans.id);
    expect(commandOrder()).toEqual(["get_project", "rename_project"]);
    expect(registry.folders.has("/home/u/plans")).toBe(true);
  });

  it("with the folder registers the new place before the old record goes, and the cover follows", async () => {
    await expect(renameProject(plans.id, "Plans 2024", true)).resolves.toBe("id_home_u_Plans 2024");
    expect(shell.callsOf("plugin:project_folder|rename_project_dir")).toEqual([{ from: "/home/u/plans", to: "/home/u/Plans 2024" }]);
    expect(commandOrder()).toEqual([
      "get_project",
      "plugin:project_folder|rename_project_dir",
      "initialize_repository",
      "get_project",
      "delete_project",
    ]);
    expect(registry.projects.map((p) => [p.id, p.name])).toEqual([["id_home_u_Plans 2024", "Plans 2024"]]);
    expect([...registry.covers.keys()]).toEqual(["id_home_u_Plans 2024.png"]);
  });

  it("puts the folder's name back when the new place cannot be registered", async () => {
    registry.failRegistration = "the registry cannot be written";
    await expect(renameProject(plans.id, "Plans 2024", true)).rejects.toEqual(
      new CommandFailure("initialize_repository", "the registry cannot be written"),
    );
    expect(shell.callsOf("plugin:project_folder|rename_project_dir")).toEqual([
      { from: "/home/u/plans", to: "/home/u/Plans 2024" },
      { from: "/home/u/Plans 2024", to: "/home/u/plans" },
    ]);
    expect([...registry.folders]).toEqual(["/home/u/plans"]);
    expect(registry.projects).toEqual([expect.objectContaining({ id: plans.id, name: "plans" })]);
    expect(shell.callsOf("delete_project")).toEqual([]);
  });

  it("changes nothing when the folder cannot be renamed", async () => {
    registry.failFolderRename = "project_folder: busy: Device or resource busy (os error 16)";
    await expect(renameProject(plans.id, "Plans 2024", true)).rejects.toEqual(
      new CommandFailure("plugin:project_folder|rename_project_dir", registry.failFolderRename),
    );
    expect(commandOrder()).toEqual(["get_project", "plugin:project_folder|rename_project_dir"]);
    expect(registry.projects).toEqual([expect.objectContaining({ id: plans.id })]);
  });
});

describe("dropReplacedRecord", () => {
  it.each([
    ["a folder that is gone", false, [], ["id_home_u_new.png"]],
    // Unlinking would delete the history in the folder that came back.
    ["a folder that came back", true, [plans.id], ["id_home_u_plans.png"]],
  ])("keeps or drops the record of %s", async (_, folderBack, remaining, covers) => {
    if (!folderBack) registry.folders.delete(plans.location);
    await dropReplacedRecord(plans.id, "id_home_u_new", true);
    expect(registry.projects.map((p) => p.id)).toEqual(remaining);
    expect([...registry.covers.keys()]).toEqual(covers);
  });

  it("never drops the record it replaced with itself", async () => {
    registry.folders.delete(plans.location);
    await dropReplacedRecord(plans.id, plans.id, false);
    expect(shell.callsOf("delete_project")).toEqual([]);
  });
});

describe("removeProject", () => {
  it("unlinks the project and removes its cover", async () => {
    await removeProject(plans.id);
    expect(registry.projects).toEqual([]);
    expect(registry.covers.size).toBe(0);
  });
});

describe("renameFailureText", () => {
  const t = (key: string) => `<${key}>`;
  it("leaves a failure that is no failed call as it is", () => {
    const error = new Error("no canvas");
    expect(renameFailureText(error, t)).toBe(error);
  });

  it.each([
    ["project_folder: permission: Permission denied (os error 13)", "<Rename failed: insufficient permission or a folder with that name exists>"],
    ["project_folder: exists: File exists (os error 17)", "<Rename failed: insufficient permission or a folder with that name exists>"],
    ["project_folder: busy: Device or resource busy (os error 16)", "<Rename failed: insufficient permission or a folder with that name exists>"],
    ["Access is denied. (os error 5)", "<Rename failed: insufficient permission or a folder with that name exists>"],
    [
      "project_folder: cross_device: Invalid cross-device link (os error 18)",
      "project_folder: cross_device: Invalid cross-device link (os error 18)",
    ],
    ["the registry cannot be written", "the registry cannot be written"],
  ])("%s", (failure, text) => {
    const shown = renameFailureText(new CommandFailure("plugin:project_folder|rename_project_dir", failure), t);
    expect(shown instanceof CommandFailure ? shown.text : shown).toBe(text);
  });
});
