import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { currentNotifications } from "../notify/notifications";
import { loadPlatform } from "../shell/platform";
import { answerRegistry, idOf } from "../test/fakeRegistry";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { project } from "../test/records";
import { renderApp } from "../test/renderApp";

const plans = project(idOf("/home/u/plans"), { name: "plans", location: "/home/u/plans" });

async function projectPage() {
  const shell = installFakeShell({ platform: "linux", label: "main" });
  shell.stores.set(SETTINGS_PATH, {});
  const registry = answerRegistry(shell, [plans]);
  for (const [command, answer] of [
    ["get_commits", []],
    ["get_active_commit", ""],
    ["open_repository", null],
    ["cleanup_lock_files", null],
    ["need_commit", [false, {}]],
    ["plugin:watch|watch", 1],
    ["plugin:watch|unwatch", null],
    ["plugin:window|set_close_intercepted", null],
  ] as const) {
    shell.on(command, () => answer);
  }
  await loadPlatform();
  const view = await renderApp(`/project/${plans.id}`);
  await act(settle);
  return { shell, registry, ...view };
}

async function openFromMenu(item: string, dialogName: string) {
  fireEvent.keyDown(screen.getByRole("button", { name: "project" }), { key: "Enter" });
  fireEvent.click(await screen.findByRole("menuitem", { name: item }));
  return within(await screen.findByRole("dialog", { name: dialogName }));
}

const lastMessage = () => currentNotifications().messages.at(-1)?.text;

describe("the project menu's Rename Project", () => {
  it("keeps the dialog open and changes nothing for a name it refuses", async () => {
    const { shell } = await projectPage();
    const dialog = await openFromMenu("Rename Project", "Rename Project");
    expect(dialog.getByLabelText("Project Name")).toHaveFocus();
    for (const [name, text] of [
      ["  ", "Please enter the project name"],
      ["a|b", "The name cannot contain special characters '\\ / : * ? \" <> |'"],
    ]) {
      fireEvent.change(dialog.getByLabelText("Project Name"), { target: { value: name } });
      fireEvent.submit(dialog.getByLabelText("Project Name").closest("form")!);
      await act(settle);
      expect(lastMessage()).toBe(text);
    }
    expect(screen.getByRole("dialog", { name: "Rename Project" })).toBeInTheDocument();
    expect(shell.callsOf("rename_project")).toEqual([]);
  });

  it.each([
    [false, "Plans 2024", plans.id, "/home/u/plans"],
    [true, "Plans 2024", idOf("/home/u/Plans 2024"), "/home/u/Plans 2024"],
    // The same name with the box ticked: the folder and its history stay as they are.
    [true, "plans", plans.id, "/home/u/plans"],
  ])("with the folder box %s renames to %j and opens the project again", async (sync, name, id, folder) => {
    localStorage.setItem("synchronizingChangesOnRenameProject", String(sync));
    const { registry, router } = await projectPage();
    const dialog = await openFromMenu("Rename Project", "Rename Project");
    fireEvent.change(dialog.getByLabelText("Project Name"), { target: { value: ` ${name} ` } });
    expect(dialog.getByLabelText("Project Path")).toHaveValue(sync ? `/home/u/ ${name} ` : "/home/u/plans");
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(router.state.location.pathname).toBe(`/project/${id}`);
    // The title bar shows the project under its new name, with its menu.
    expect(screen.getByRole("button", { name: name })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "project" })).toBeInTheDocument();
    expect(registry.projects.map((p) => [p.id, p.name])).toEqual([[id, name]]);
    expect([...registry.folders]).toEqual([folder]);
    expect(currentNotifications().toast?.title).toBe("Project renamed succeessfully");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("says why a folder could not be renamed and stays on the project", async () => {
    localStorage.setItem("synchronizingChangesOnRenameProject", "true");
    const { registry, router } = await projectPage();
    registry.failFolderRename = "project_folder: permission: Permission denied (os error 13)";
    const dialog = await openFromMenu("Rename Project", "Rename Project");
    fireEvent.change(dialog.getByLabelText("Project Name"), { target: { value: "Plans 2024" } });
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(lastMessage()).toBe("Rename failed: insufficient permission or a folder with that name exists");
    expect(router.state.location.pathname).toBe(`/project/${plans.id}`);
    expect(registry.projects.map((p) => p.name)).toEqual(["plans"]);
  });
});

describe("the project menu's Delete Project", () => {
  it("asks, then unlinks the project and goes back to the list", async () => {
    const { registry, router } = await projectPage();
    const dialog = await openFromMenu("Delete Project", "Confirm remove？");
    expect(dialog.getByText("The folder will not be removed, but commits will be cleared.")).toBeInTheDocument();
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(router.state.location.pathname).toBe("/");
    expect(registry.projects).toEqual([]);
    expect(currentNotifications().toast?.title).toBe("Delete project successful");
  });
});
