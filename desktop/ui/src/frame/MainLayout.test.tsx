import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Project } from "../records/records";
import { loadPlatform } from "../shell/platform";
import { updateSelectecdCommits } from "../state/commitsTableSlice";
import { answerPaths } from "../test/fakePaths";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";
import { commit, project } from "../test/records";

const alpha = project("alpha", { name: "Alpha plans", location: "/home/u/alpha" });

async function mainWindow(
  address: string,
  options: { platform?: string; projects?: Project[]; activeFolder?: string; stored?: Record<string, unknown> } = {},
) {
  const platform = options.platform ?? "win32";
  const shell = installFakeShell({ platform, label: "main" });
  shell.stores.set(SETTINGS_PATH, { ...options.stored });
  answerPaths(shell);
  const projects = options.projects ?? [alpha];
  shell.on("get_projects", () => projects);
  shell.on("get_project", ({ id }) => projects.find((candidate) => candidate.id === id));
  shell.on("get_commits", () => []);
  shell.on("get_active_commit", () => "");
  shell.on("get_active_folder", () => options.activeFolder ?? "");
  shell.on("switch_to_mini_mode", () => null);
  shell.on("open", () => null);
  shell.on("plugin:window|is_maximized", () => false);
  shell.on("plugin:window|set_close_intercepted", () => null);
  await loadPlatform();
  const view = await renderApp(address);
  await act(settle);
  return { shell, ...view };
}

function statusBar() {
  return within(screen.getByRole("contentinfo"));
}

describe("the title bar's project bar", () => {
  it("shows the heading and the create button on the project list", async () => {
    await mainWindow("/");
    expect(screen.getByRole("heading", { name: "My Projects" })).toBeInTheDocument();
    expect(document.getElementById("create-project-button")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "My Projects" }).parentElement).not.toHaveClass("invisible");
  });

  it("keeps the heading present but unseen while the list is empty", async () => {
    await mainWindow("/", { projects: [] });
    expect(screen.getByRole("heading", { name: "My Projects" }).parentElement).toHaveClass("invisible");
    expect(document.getElementById("create-project-button")).toBeInTheDocument();
  });

  it("shows the open project, opens its folder, and goes back to the list", async () => {
    const { shell, router } = await mainWindow("/project/alpha");
    expect(screen.queryByRole("heading", { name: "My Projects" })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Alpha plans" }));
    expect(shell.callsOf("open")).toEqual([{ path: "/home/u/alpha" }]);

    fireEvent.click(screen.getByRole("button", { name: "Project List" }));
    await act(settle);
    expect(router.state.location.pathname).toBe("/");
    expect(screen.getByRole("heading", { name: "My Projects" })).toBeInTheDocument();
  });

  it("names a project without a name Select Project", async () => {
    await mainWindow("/project/nameless", { projects: [project("nameless", { name: "" })] });
    expect(screen.getByRole("button", { name: "Select Project" })).toBeInTheDocument();
  });
});

describe("the Mini button", () => {
  it.each([
    ["/", { expanded: true }],
    ["/project/alpha", { expanded: true, projectId: "alpha" }],
  ])("on %s opens the mini window with the open project", async (address, args) => {
    const { shell } = await mainWindow(address);
    fireEvent.click(screen.getByRole("button", { name: "Mini" }));
    await act(settle);
    expect(shell.callsOf("switch_to_mini_mode")).toStrictEqual([args]);
  });
});

describe("the status bar", () => {
  it.each([
    ["win32", "Ctrl+Shift+N Create Project"],
    ["linux", "Ctrl+Shift+N Create Project"],
    ["darwin", "Command+Shift+N Create Project"],
  ])("on %s shows the create shortcut on the project list", async (platform, text) => {
    await mainWindow("/", { platform });
    expect(statusBar().getByText(text)).toBeInTheDocument();
  });

  it("follows a changed shortcut", async () => {
    const { shell } = await mainWindow("/");
    shell.stores.get(SETTINGS_PATH)!.shortcuts = { create_commit: "Ctrl+Shift+S", create_project: "Alt+Shift+P" };
    act(() => shell.deliver("on_settings_updated", {}));
    await act(settle);
    expect(statusBar().getByText("Alt+Shift+P Create Project")).toBeInTheDocument();
  });

  it("shows the folder's state on a project page", async () => {
    await mainWindow("/project/alpha");
    expect(statusBar().getByText("No changes to folder")).toBeInTheDocument();
  });

  it.each([
    ["win32", 0, null],
    ["win32", 1, "Ctrl + 2nd commit"],
    ["linux", 1, "Ctrl + 2nd commit"],
    ["darwin", 1, "Command + 2nd commit"],
    ["win32", 2, null],
  ])("on %s with %i selected commits shows the comparison hint %j", async (platform, selected, hint) => {
    const { store } = await mainWindow("/project/alpha", { platform });
    act(() => {
      for (const hash of ["c1", "c2"].slice(0, selected)) store.dispatch(updateSelectecdCommits({ commit: commit(hash) }));
    });
    const shown = statusBar().queryByText(/2nd commit/);
    if (hint) expect(shown).toHaveTextContent(hint);
    else expect(shown).not.toBeInTheDocument();
  });
});

describe("a create_project request", () => {
  async function request(payload: unknown, options: { activeFolder?: string; address?: string } = {}) {
    const context = await mainWindow(options.address ?? "/project/alpha", options);
    vi.spyOn(console, "log").mockImplementation(() => {});
    const clicks = vi.fn();
    document.addEventListener("click", (event) => {
      if ((event.target as Element).id === "create-project-button") clicks();
    });
    act(() => context.shell.deliver("create_project", payload));
    await act(settle);
    await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
    return { ...context, clicks };
  }

  it.each([
    ["a folder", "/home/u/new", "/home/u/docs", "/home/u/new"],
    ["no folder while the file manager shows one", null, "/home/u/docs", "/home/u/docs"],
    ["no folder while the file manager shows none", null, "", null],
  ])("with %s goes to the list and opens the dialog there", async (_, payload, activeFolder, preset) => {
    const { router, clicks } = await request(payload, { activeFolder });
    expect(router.state.location.pathname).toBe("/");
    expect(clicks).toHaveBeenCalledTimes(1);
    // The dialog took the folder on opening.
    const dialog = screen.getByRole("dialog", { name: "Create Project" });
    if (preset) expect(within(dialog).getByLabelText("Project Path")).toHaveValue(preset);
    else expect(within(dialog).getByRole("button", { name: "Select" })).toBeInTheDocument();
    expect(sessionStorage.getItem("create_project_location")).toBeNull();
  });
});

describe("the main window's page", () => {
  it("is see-through while the frame is shown", async () => {
    const { unmount } = await mainWindow("/");
    expect(document.documentElement).toHaveClass("transparent-page");
    unmount();
    expect(document.documentElement).not.toHaveClass("transparent-page");
  });
});
