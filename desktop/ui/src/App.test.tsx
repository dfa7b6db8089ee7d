import { act, fireEvent, render, screen } from "@testing-library/react";
import i18n from "i18next";
import { describe, expect, it } from "vitest";
import { App } from "./App";
import { loadPlatform } from "./shell/platform";
import { installFakeShell, settle, SETTINGS_PATH } from "./test/fakeShell";
import { englishTexts } from "./test/renderApp";

async function startWindow(stored: Record<string, unknown>) {
  await englishTexts();
  await i18n.changeLanguage("en-US");
  const shell = installFakeShell({ platform: "win32", label: "main" });
  shell.stores.set(SETTINGS_PATH, { ...stored });
  shell.on("get_projects", () => []);
  shell.on("open_devtool", () => null);
  shell.on("plugin:window|is_maximized", () => false);
  shell.on("plugin:window|start_dragging", () => null);
  await loadPlatform();
  const view = render(<App />);
  await act(settle);
  return { shell, ...view };
}

describe("the start of a window", () => {
  it("applies the stored language, and again whenever the window is shown", async () => {
    const { shell } = await startWindow({ language: "zh-CN" });
    expect(i18n.language).toBe("zh-CN");
    shell.stores.get(SETTINGS_PATH)!.language = "en-US";
    act(() => shell.deliver("on_window_show", null));
    await act(settle);
    expect(i18n.language).toBe("en-US");
  });

  it("keeps the browser's own context menu away", async () => {
    await startWindow({});
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it("opens the developer tools on the typed trigger", async () => {
    const { shell } = await startWindow({});
    for (const key of "/inspect") fireEvent.keyDown(window, { key });
    await act(settle);
    expect(shell.callsOf("open_devtool")).toEqual([{}]);
  });

  it("moves the window from the title bar but not from its buttons", async () => {
    const { shell } = await startWindow({});
    fireEvent.mouseDown(screen.getByRole("banner"), { button: 0 });
    fireEvent.mouseDown(screen.getByRole("button", { name: "Mini" }), { button: 0 });
    fireEvent.mouseDown(screen.getByRole("banner"), { button: 2 });
    await act(settle);
    expect(shell.callsOf("plugin:window|start_dragging")).toEqual([{ label: "main" }]);
  });
});
