import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { loadPlatform } from "../shell/platform";
import { CLOSE_REQUESTED_EVENT } from "../shell/windows";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";

async function mainWindow(platform: string, stored: Record<string, unknown> = {}) {
  const shell = installFakeShell({ platform, label: "main" });
  shell.stores.set(SETTINGS_PATH, { ...stored });
  shell.on("get_projects", () => []);
  shell.on("switch_to_mini_mode", () => null);
  // The process ends: the call is never answered.
  shell.on("quit_app", () => new Promise(() => {}));
  shell.on("plugin:window|is_maximized", () => false);
  shell.on("plugin:window|set_close_intercepted", () => null);
  await loadPlatform();
  const view = await renderApp("/");
  await act(settle);
  return { shell, view };
}

/**
 * The close trigger of the platform: the title bar's button on Windows and on Linux (which takes the
 * Windows branch), the window's close request on macOS.
 */
async function close(platform: string, shell: ReturnType<typeof installFakeShell>) {
  if (platform !== "darwin") fireEvent.click(screen.getByRole("button", { name: "close" }));
  else act(() => shell.deliver(CLOSE_REQUESTED_EVENT, null));
  await act(settle);
}

const storedClosingMethod = (shell: ReturnType<typeof installFakeShell>) => shell.stores.get(SETTINGS_PATH)!.closing_method;

describe.each(["win32", "linux", "darwin"])("closing the main window on %s", (platform) => {
  it("asks while no closing method is stored, and asks again after a confirmation without remembering", async () => {
    const { shell } = await mainWindow(platform);
    await close(platform, shell);

    const dialog = screen.getByRole("dialog", { name: "Close Tembrivol" });
    expect(screen.getByRole("radio", { name: "Switch to Mini Mode" })).toBeChecked();
    expect(screen.getByRole("checkbox", { name: "Do not remind again" })).not.toBeChecked();
    fireEvent.click(screen.getByRole("button", { name: "Confirm" }));
    await act(settle);

    expect(dialog).not.toBeInTheDocument();
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: false }]);
    expect(storedClosingMethod(shell)).toBeUndefined();

    await close(platform, shell);
    expect(screen.getByRole("dialog", { name: "Close Tembrivol" })).toBeInTheDocument();
  });

  it("remembers Exit when asked to, and later closes end the application at once", async () => {
    const { shell } = await mainWindow(platform);
    await close(platform, shell);
    fireEvent.click(screen.getByRole("radio", { name: "Exit" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Do not remind again" }));
    fireEvent.click(screen.getByRole("button", { name: "Confirm" }));
    await act(settle);

    expect(storedClosingMethod(shell)).toBe("exits_app");
    expect(shell.callsOf("quit_app")).toHaveLength(1);

    await close(platform, shell);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(shell.callsOf("quit_app")).toHaveLength(2);
  });

  it("dismissing the dialog does nothing", async () => {
    const { shell } = await mainWindow(platform);
    await close(platform, shell);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    await act(settle);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([]);
    expect(shell.callsOf("quit_app")).toEqual([]);
  });

  it("goes to the entry strip at once when that is the stored way", async () => {
    const { shell } = await mainWindow(platform, { closing_method: "to_mini" });
    await close(platform, shell);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: false }]);
  });
});

describe.each(["win32", "linux", "darwin"])("the close request of the main window on %s", (platform) => {
  it("is taken over while the frame is shown, and given back after", async () => {
    const { shell, view } = await mainWindow(platform);
    expect(shell.callsOf("plugin:window|set_close_intercepted")).toEqual([{ label: "main", intercepted: true }]);
    view.unmount();
    await waitFor(() =>
      expect(shell.callsOf("plugin:window|set_close_intercepted")).toEqual([
        { label: "main", intercepted: true },
        { label: "main", intercepted: false },
      ]),
    );
  });

  it("from the window manager asks like the close button, or follows the stored way", async () => {
    const { shell } = await mainWindow(platform);
    act(() => shell.deliver(CLOSE_REQUESTED_EVENT, null));
    await act(settle);
    expect(screen.getByRole("dialog", { name: "Close Tembrivol" })).toBeInTheDocument();
    cleanup();

    const remembered = await mainWindow(platform, { closing_method: "to_mini" });
    act(() => remembered.shell.deliver(CLOSE_REQUESTED_EVENT, null));
    await act(settle);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(remembered.shell.callsOf("switch_to_mini_mode")).toEqual([{ expanded: false }]);
  });
});

it.each(["win32", "linux"])("the title bar on %s has its own window buttons", async (platform) => {
  await mainWindow(platform);
  for (const name of ["minimize", "maximize", "close"]) expect(screen.getByRole("button", { name })).toBeInTheDocument();
});
