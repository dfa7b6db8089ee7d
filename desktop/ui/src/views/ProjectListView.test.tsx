import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { currentNotifications } from "../notify/notifications";
import type { Project } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { answerRegistry, idOf } from "../test/fakeRegistry";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { project } from "../test/records";
import { renderApp } from "../test/renderApp";

const alpha = project(idOf("/home/u/alpha"), { name: "Alpha plans", location: "/home/u/alpha", last_modified: 1_700_000_000 });
const beta = project(idOf("/home/u/beta"), { name: "beta", location: "/home/u/beta" });
const gone = project(idOf("/mnt/usb/gone"), { name: "Gone", location: "/mnt/usb/gone", location_existing: false });

async function listWindow(projects: Project[], options: { folders?: string[]; stored?: Record<string, unknown>; address?: string } = {}) {
  const shell = installFakeShell({ platform: "linux", label: "main" });
  shell.stores.set(SETTINGS_PATH, { ...options.stored });
  const registry = answerRegistry(shell, projects, options.folders);
  for (const [command, answer] of [
    ["get_commits", []],
    ["get_active_commit", ""],
    ["get_active_folder", ""],
    ["plugin:window|set_close_intercepted", null],
  ] as const) {
    shell.on(command, () => answer);
  }
  await loadPlatform();
  const view = await renderApp(options.address ?? "/");
  await act(settle);
  return { shell, registry, ...view };
}

const lastToast = () => currentNotifications().toast?.title;
const lastMessage = () => currentNotifications().messages.at(-1)?.text;

async function openCreateDialog(folder: string | null, registry: { chooseFolder: string | null }) {
  fireEvent.click(document.getElementById("create-project-button")!);
  const dialog = within(await screen.findByRole("dialog", { name: "Create Project" }));
  registry.chooseFolder = folder;
  fireEvent.click(dialog.getByRole("button", { name: "Select" }));
  await act(settle);
  return dialog;
}

describe("the project list", () => {
  it("offers its own create button while there are no projects, and cleans old logs", async () => {
    const { shell } = await listWindow([]);
    expect(screen.getByText("No projects")).toBeInTheDocument();
    fireEvent.click(within(document.querySelector<HTMLElement>(".empty-project-list")!).getByRole("button", { name: "Create Project" }));
    expect(await screen.findByRole("dialog", { name: "Create Project" })).toBeInTheDocument();
    expect(shell.callsOf("cleanup_log_files")).toEqual([{ days: 2 }]);
  });

  it("opens a project from its row; a missing project's row goes nowhere", async () => {
    const { router } = await listWindow([alpha, gone]);
    const missing = screen.getByText("Gone").closest(".project-row")!;
    expect(within(missing as HTMLElement).getByText("The project path has been moved or renamed,")).toBeInTheDocument();
    fireEvent.click(missing);
    expect(router.state.location.pathname).toBe("/");
    fireEvent.click(screen.getByText("Alpha plans"));
    expect(router.state.location.pathname).toBe(`/project/${alpha.id}`);
  });

  it("turns the sorted column round and sorts by the other column from its start, remembering both", async () => {
    await listWindow([alpha, beta, gone]);
    const names = () => [...document.querySelectorAll(".project-row-name")].map((row) => row.textContent);
    expect(names()).toEqual(["Alpha plans", "beta", "Gone"]);
    fireEvent.click(screen.getByRole("button", { name: "Update time" }));
    await act(settle);
    expect(names()).toEqual(["beta", "Gone", "Alpha plans"]);
    expect(localStorage.getItem("projectListSortReverse")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Project Name" }));
    await act(settle);
    expect(names()).toEqual(["Alpha plans", "beta", "Gone"]);
    expect([localStorage.getItem("projectListSortKey"), localStorage.getItem("projectListSortReverse")]).toEqual(["name", "false"]);
  });

  it("draws 500 projects without a call to the shell per row", async () => {
    const many = Array.from({ length: 500 }, (_, i) => project(`p${i}`, { name: `Project ${i}`, location: `/home/u/p${i}`, last_modified: i }));
    const started = performance.now();
    const { shell } = await listWindow(many);
    expect(document.querySelectorAll(".project-row")).toHaveLength(500);
    expect(shell.calls.length).toBeLessThan(20);
    // About 2 s in jsdom, which is far slower than the window; a cost that grows faster than the list shows here.
    expect(performance.now() - started).toBeLessThan(15_000);
  }, 30_000);
});

describe("the Create Project dialog", () => {
  const PARENT = "The parent folder of this path is already linked with a project";
  const CHILDREN = "There are projects already linked with this path";
  it.each([
    ["/", "Creating a project in the root directory can cause system errors"],
    ["/home/u/alpha", "This path is already linked with a project"],
    ["/home/u/alpha/sub", `${PARENT}. The linked paths are"/home/u/alpha" `],
    ["/home/u", `${CHILDREN}. The linked paths are"/home/u/alpha" and2 other paths`],
  ])("refuses %s", async (folder, text) => {
    const { registry } = await listWindow([alpha, beta]);
    const dialog = await openCreateDialog(folder, registry);
    expect(document.querySelector(".form-error")?.textContent).toBe(text);
    expect(dialog.getByRole("button", { name: "Confirm" })).toBeDisabled();
  });

  it("links the chosen folder once, applies the ignored types and opens the new project", async () => {
    const { shell, registry, router } = await listWindow([alpha], { stored: { ignored_file_types: [".tmp"] } });
    const dialog = await openCreateDialog("/home/u/new", registry);
    expect(dialog.getByLabelText("Project Path")).toHaveValue("/home/u/new");
    expect(dialog.getByLabelText("Project Name")).toHaveValue("new");
    expect(dialog.getByLabelText("Project Name")).toHaveFocus();
    // A second press while the first is at work does nothing.
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(shell.callsOf("initialize_repository")).toEqual([{ directory: "/home/u/new", name: "new" }]);
    expect(shell.callsOf("update_ignore")).toEqual([{ directories: ["/home/u/new"], fileTypes: [".tmp"] }]);
    expect(router.state.location.pathname).toBe(`/project/${idOf("/home/u/new")}`);
    expect(lastToast()).toBe("Create project successful");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("renames the folder to the typed name when asked, and puts it back when linking fails", async () => {
    const { shell, registry } = await listWindow([alpha], { folders: ["/home/u/new"] });
    const dialog = await openCreateDialog("/home/u/new", registry);
    fireEvent.change(dialog.getByLabelText("Project Name"), { target: { value: "Plans 2024" } });
    fireEvent.click(dialog.getByRole("checkbox", { name: "Synchronizing changes to project folder names" }));
    expect(dialog.getByLabelText("Project Path")).toHaveValue("/home/u/Plans 2024");
    expect(localStorage.getItem("synchronizingChangesOnRenameProject")).toBe("true");

    registry.failRegistration = "cannot register";
    vi.spyOn(console, "error").mockImplementation(() => {});
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(shell.callsOf("plugin:project_folder|rename_project_dir")).toEqual([
      { from: "/home/u/new", to: "/home/u/Plans 2024" },
      { from: "/home/u/Plans 2024", to: "/home/u/new" },
    ]);
    expect(lastMessage()).toBe("cannot register");
    expect(screen.getByRole("dialog", { name: "Create Project" })).toBeInTheDocument();

    registry.failRegistration = undefined;
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(shell.callsOf("initialize_repository").at(-1)).toEqual({ directory: "/home/u/Plans 2024", name: "Plans 2024" });
  });

  it.each([
    ["a/b", "The name cannot contain special characters '\\ / : * ? \" <> |'"],
    ["..", "This name cannot be used as a folder name"],
    ["alpha", "This path is already linked with a project"],
  ])("never makes %j a folder name", async (name, text) => {
    localStorage.setItem("synchronizingChangesOnRenameProject", "true");
    const { shell, registry } = await listWindow([alpha], { folders: ["/home/u/new"] });
    const dialog = await openCreateDialog("/home/u/new", registry);
    fireEvent.change(dialog.getByLabelText("Project Name"), { target: { value: name } });
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(lastMessage()).toBe(text);
    expect(shell.callsOf("plugin:project_folder|rename_project_dir")).toEqual([]);
    expect(shell.callsOf("initialize_repository")).toEqual([]);
  });
});

describe("a missing project", () => {
  it("is re-linked to the chosen folder under its name; its old record goes afterwards", async () => {
    const { shell, registry } = await listWindow([alpha, gone], { folders: ["/home/u/found"] });
    fireEvent.click(screen.getByRole("button", { name: "Relink" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Relink Project" }));
    registry.chooseFolder = "/home/u/found";
    fireEvent.click(dialog.getByRole("button", { name: "Select" }));
    await act(settle);
    expect(dialog.getByLabelText("Project Name")).toHaveValue("Gone");
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    const order = shell.calls.map((call) => call.cmd).filter((cmd) => cmd === "initialize_repository" || cmd === "delete_project");
    expect(order).toEqual(["initialize_repository", "delete_project"]);
    expect(registry.projects.map((p) => p.name)).toEqual(["Alpha plans", "Gone"]);
    expect(lastToast()).toBe("Project re-linked successfully");
  });

  it("may be re-linked to its own old place once the folder is back", async () => {
    const { registry } = await listWindow([alpha, gone]);
    fireEvent.click(screen.getByRole("button", { name: "Relink" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Relink Project" }));
    registry.folders.add(gone.location);
    registry.chooseFolder = gone.location;
    fireEvent.click(dialog.getByRole("button", { name: "Select" }));
    await act(settle);
    expect(dialog.getByRole("button", { name: "Confirm" })).toBeEnabled();
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(registry.projects.map((p) => p.id)).toEqual([alpha.id, gone.id]);
  });

  it("is not unlinked once its folder is back, since unlinking would delete the history there", async () => {
    const { shell, registry } = await listWindow([alpha, gone]);
    vi.spyOn(console, "error").mockImplementation(() => {});
    fireEvent.click(screen.getByRole("button", { name: "Remove it" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Confirm remove?" }));
    registry.folders.add(gone.location);
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(shell.callsOf("delete_project")).toEqual([]);
    expect(shell.emitted).toContainEqual({ event: "refresh_projects", payload: null });
  });

  it("is removed after confirmation, with every window told", async () => {
    const { shell, registry } = await listWindow([alpha, gone]);
    fireEvent.click(screen.getByRole("button", { name: "Remove it" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Confirm remove?" }));
    expect(
      dialog.getByText("This project will be removed from the project list, but the original folder and history will not be affected."),
    ).toBeInTheDocument();
    fireEvent.click(dialog.getByRole("button", { name: "Confirm" }));
    await act(settle);
    expect(registry.projects.map((p) => p.id)).toEqual([alpha.id]);
    expect(lastToast()).toBe("Project removed successfully");
    expect(shell.emitted).toContainEqual({ event: "refresh_projects", payload: null });
  });
});
