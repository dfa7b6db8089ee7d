import { describe, expect, it, vi } from "vitest";
import { CommandFailure } from "../shell/commandFailure";
import { currentNotifications, dismissMessage, dismissToast, reportFailure, showMessage, showToast } from "./notifications";

describe("notifications", () => {
  it("shows a new toast in place of the one shown, for 5 s unless told otherwise", () => {
    showToast({ title: "Create project successful" });
    const first = currentNotifications().toast!;
    showToast({ title: "Switch commit successful", description: "Commit switched to:v2", durationMs: 1600 });
    const second = currentNotifications().toast!;
    expect(first.durationMs).toBe(5000);
    expect(second).toMatchObject({ title: "Switch commit successful", durationMs: 1600, destructive: false });
    dismissToast(first.id);
    expect(currentNotifications().toast).toBe(second);
    dismissToast(second.id);
    expect(currentNotifications().toast).toBeNull();
  });

  it("reports a failed call or a failure text as an error message and anything else only to the console", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const before = currentNotifications().messages.length;
    reportFailure(new CommandFailure("open", "no such folder"));
    reportFailure("project not found");
    reportFailure(new Error("not a text"));
    const messages = currentNotifications().messages.slice(before);
    expect(messages.map(({ kind, text }) => ({ kind, text }))).toEqual([
      { kind: "error", text: "no such folder" },
      { kind: "error", text: "project not found" },
    ]);
    expect(logged).toHaveBeenCalledTimes(1);
    for (const message of messages) dismissMessage(message.id);
  });

  it("keeps messages until each is dismissed", () => {
    showMessage("success", "Create project successful", { durationMs: 1000, showIcon: false });
    showMessage("error", "Failed to create commit");
    const [first, second] = currentNotifications().messages;
    expect(first).toMatchObject({ durationMs: 1000, showIcon: false });
    expect(second).toMatchObject({ durationMs: 3000, showIcon: true });
    dismissMessage(first.id);
    expect(currentNotifications().messages).toEqual([second]);
    dismissMessage(second.id);
  });
});
