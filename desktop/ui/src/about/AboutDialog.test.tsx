import { act, fireEvent, screen, within } from "@testing-library/react";
import i18n from "i18next";
import { afterEach, describe, expect, it } from "vitest";
import { ENDPOINTS } from "../config";
import { loadPlatform } from "../shell/platform";
import { answerRegistry } from "../test/fakeRegistry";
import { installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { renderApp } from "../test/renderApp";
import zhCN from "../../public/locales/zh-CN/translation.json";

async function aboutDialog(language: string) {
  const shell = installFakeShell({ platform: "linux", label: "main" });
  shell.stores.set(SETTINGS_PATH, { app_type: "Global", language });
  answerRegistry(shell, []);
  shell.on("plugin:window|set_close_intercepted", () => null);
  shell.on("plugin:app|version", () => "1.0.67");
  shell.on("plugin:opener|open_url", () => null);
  await loadPlatform();
  await renderApp("/");
  await act(async () => {
    i18n.addResourceBundle("zh-CN", "translation", zhCN);
    await i18n.changeLanguage(language);
    await settle();
  });
  fireEvent.keyDown(screen.getByRole("button", { name: "user" }), { key: "Enter" });
  fireEvent.click(await screen.findByRole("menuitem", { name: language === "zh-CN" ? "关于" : "About" }));
  await act(settle);
  return { shell, dialog: within(screen.getByRole("dialog")) };
}

afterEach(async () => {
  await i18n.changeLanguage("en-US");
});

describe("the About dialog", () => {
  it("shows the version and opens the edition's web address in the browser", async () => {
    const { shell, dialog } = await aboutDialog("en-US");
    expect(dialog.getByRole("heading", { level: 2 })).toHaveTextContent("Tembrivol 1.0.67");
    fireEvent.click(dialog.getByRole("button", { name: ENDPOINTS.Global }));
    await act(settle);
    expect(shell.callsOf("plugin:opener|open_url")).toEqual([{ url: ENDPOINTS.Global }]);
    expect(dialog.queryByText("Special thanks")).not.toBeInTheDocument();
  });

  it("thanks its supporters in Chinese instead of the web address", async () => {
    const { dialog } = await aboutDialog("zh-CN");
    expect(dialog.getByRole("heading", { level: 2 })).toHaveTextContent("当前版本 1.0.67");
    expect(dialog.getByRole("heading", { name: "特别鸣谢" })).toBeInTheDocument();
    expect(dialog.queryByRole("button", { name: ENDPOINTS.Global })).not.toBeInTheDocument();
  });
});
