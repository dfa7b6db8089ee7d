import * as Tooltip from "@radix-ui/react-tooltip";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import * as usage from "../analytics/usageEvents";
import { currentNotifications } from "../notify/notifications";
import { FailureReply, installFakeShell, settle, SETTINGS_PATH } from "../test/fakeShell";
import { englishTexts } from "../test/renderApp";
import { CommitButton } from "./CommitButton";
import { DemoDialog } from "./DemoDialog";
import { guideAnimationAddress } from "./guideAnimation";
import { MarkPicker } from "./MarkPicker";

beforeAll(englishTexts);

const withTooltips = (children: ReactNode) => render(<Tooltip.Provider>{children}</Tooltip.Provider>);

describe("CommitButton", () => {
  function commitButton(answer: () => unknown = () => null) {
    const shell = installFakeShell();
    shell.stores.set(SETTINGS_PATH, { shortcuts: { create_commit: "Command+Shift+S", create_project: "Command+Shift+N" } });
    shell.on("commit", answer);
    const onCommitted = vi.fn();
    withTooltips(<CommitButton folder="/work/alpha" onCommitted={onCommitted} />);
    return { shell, onCommitted };
  }

  it("the global create_commit opens the popover, focused; Enter commits the text as typed and closes it", async () => {
    const { shell, onCommitted } = commitButton();
    await act(settle);
    act(() => shell.deliver("create_commit", null));
    const area = await screen.findByPlaceholderText("Enter description and press Enter to create a commit");
    expect(area).toHaveFocus();
    expect((area as HTMLTextAreaElement).maxLength).toBe(200);
    fireEvent.change(area, { target: { value: " roof \n" } });
    expect(screen.getByText("7/200")).toBeInTheDocument();
    fireEvent.keyDown(area, { key: "Enter" });
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([{ directory: "/work/alpha", message: " roof \n", author: "Tembrivol" }]);
    expect(onCommitted).toHaveBeenCalledTimes(1);
    expect(screen.queryByPlaceholderText("Enter description and press Enter to create a commit")).toBeNull();
  });

  it("a blank Enter creates nothing; a failure says so and skips the action after a commit", async () => {
    const { shell, onCommitted } = commitButton(() => {
      throw new FailureReply("workdir is clean");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    fireEvent.click(screen.getByRole("button", { name: "Commit" }));
    const area = await screen.findByPlaceholderText("Enter description and press Enter to create a commit");
    fireEvent.change(area, { target: { value: "   " } });
    fireEvent.keyDown(area, { key: "Enter" });
    await act(settle);
    expect(shell.callsOf("commit")).toEqual([]);
    fireEvent.change(area, { target: { value: "roof" } });
    fireEvent.keyDown(area, { key: "Enter" });
    await act(settle);
    expect(currentNotifications().messages.at(-1)?.text).toBe("Failed to create commit");
    expect(onCommitted).not.toHaveBeenCalled();
  });
});

describe("DemoDialog", () => {
  it("is not offered without a content server", () => {
    expect(guideAnimationAddress("logicMap", null)).toBeNull();
    const { container } = withTooltips(<DemoDialog address={guideAnimationAddress("logicMap", null)} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("shows the view's animation from the content server and reports the opening", async () => {
    const capture = vi.spyOn(usage, "captureUsageEvent");
    const address = guideAnimationAddress("timeline", "https://content.example");
    expect(address).toBe("https://content.example/public/tembrivol-lite/guide-client-commit-timeline.gif");
    withTooltips(<DemoDialog address={address} />);
    fireEvent.click(screen.getByRole("button", { name: "Click to view Demo" }));
    expect((await screen.findByRole("dialog")).querySelector("img")?.getAttribute("src")).toBe(address);
    expect(capture).toHaveBeenCalledWith("btn_click_watch_the_video");
  });
});

describe("MarkPicker", () => {
  it.each([
    ["a colour", "yellow", "red", "red"],
    ["no mark", "green", "no mark", null],
  ])("choosing %s closes it and passes the choice", async (_, current, choice, passed) => {
    const onChange = vi.fn();
    withTooltips(<MarkPicker mark={current} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: current }));
    fireEvent.click(await screen.findByRole("button", { name: choice }));
    expect(onChange.mock.calls).toEqual([[passed]]);
    expect(document.querySelector(".mark-picker")).toBeNull();
  });

  it("without a mark shows an empty ring, hidden until hovered with the hide-empty flag", () => {
    withTooltips(<MarkPicker mark={null} hideEmpty onChange={() => {}} />);
    const trigger = screen.getByRole("button", { name: "no mark" });
    expect(trigger).toHaveClass("hide-empty");
    expect(trigger.querySelector(".mark-ring")).not.toBeNull();
  });
});
