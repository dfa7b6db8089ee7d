import { describe, expect, it, vi } from "vitest";
import { FailureReply, installFakeShell } from "../test/fakeShell";
import { callNative, currentWindowLabel, listenNative, NO_BRIDGE } from "./bridge";
import { CommandFailure } from "./commandFailure";

describe("native calls", () => {
  it("rejects with a clear text when the page runs outside the shell", async () => {
    await expect(callNative("get_projects")).rejects.toEqual(new CommandFailure("get_projects", NO_BRIDGE));
    expect(currentWindowLabel()).toBeUndefined();
  });

  it("sends the command with its arguments, leaving out undefined ones", async () => {
    const shell = installFakeShell();
    shell.on("switch_to_mini_mode", () => null);
    await callNative("switch_to_mini_mode", { expanded: true, projectId: undefined });
    expect(shell.calls).toStrictEqual([{ cmd: "switch_to_mini_mode", args: { expanded: true } }]);
  });

  it.each([
    ["a value", { ok: ["a", "b"] }, ["a", "b"]],
    ["null", { ok: null }, null],
    ["nothing", { ok: undefined }, null],
    ["a value, as JSON text", JSON.stringify({ ok: { "/p/a.txt": ["Added", null, null] } }), { "/p/a.txt": ["Added", null, null] }],
    ["null, as JSON text", '{"ok":null}', null],
  ])("resolves an ok reply carrying %s", async (_, reply, expected) => {
    installFakeShell();
    window.webkit!.messageHandlers!.tembrivol!.postMessage = async () => reply;
    await expect(callNative("x")).resolves.toEqual(expected);
  });

  it("rejects with the failure text of an err reply", async () => {
    const shell = installFakeShell();
    shell.on("commit", () => {
      throw new FailureReply("workdir is clean");
    });
    const failure = callNative("commit", { directory: "/d" });
    await expect(failure).rejects.toBeInstanceOf(CommandFailure);
    await expect(failure).rejects.toMatchObject({ command: "commit", text: "workdir is clean", message: "workdir is clean" });
  });

  it.each([
    ["a rejected message", async () => Promise.reject(new Error("handler gone")), "native call x failed: handler gone"],
    ["a reply of another shape", async () => 42, "native call x answered an unexpected reply"],
    ["an empty reply", async () => null, "native call x answered an unexpected reply"],
    ["a text that is no JSON", async () => "{ok", expect.stringMatching(/^native call x failed: .*JSON/)],
    ["JSON text of another shape", async () => "42", "native call x answered an unexpected reply"],
    ["a failure that is no text", async () => ({ err: { code: 5 } }), "native call x answered an unexpected reply"],
  ])("turns %s into a failed call", async (_, postMessage, text) => {
    installFakeShell();
    window.webkit!.messageHandlers!.tembrivol!.postMessage = postMessage;
    await expect(callNative("x")).rejects.toMatchObject({ command: "x", text });
  });

  it("knows its window by the label the start-up script set", () => {
    installFakeShell({ label: "entry" });
    expect(currentWindowLabel()).toBe("entry");
  });
});

describe("native events", () => {
  it("delivers an event to every listener of its name until they stop listening", () => {
    const shell = installFakeShell();
    const first = vi.fn();
    const second = vi.fn();
    const other = vi.fn();
    const stopFirst = listenNative("refresh_projects", first);
    const stopSecond = listenNative("refresh_projects", second);
    const stopOther = listenNative("create_commit", other);

    shell.deliver("refresh_projects", {});
    stopFirst();
    shell.deliver("refresh_projects", { again: true });

    expect(first.mock.calls).toEqual([[{}]]);
    expect(second.mock.calls).toEqual([[{}], [{ again: true }]]);
    expect(other).not.toHaveBeenCalled();
    stopSecond();
    stopOther();
  });

  it("keeps delivering to the other listeners when one of them throws", () => {
    const shell = installFakeShell();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const after = vi.fn();
    const stopThrowing = listenNative("on_window_show", () => {
      throw new Error("broken view");
    });
    const stopAfter = listenNative("on_window_show", after);
    shell.deliver("on_window_show", null);
    expect(after).toHaveBeenCalledWith(null);
    stopThrowing();
    stopAfter();
  });

  it("lets a listener stop listening while the event is being delivered", () => {
    const shell = installFakeShell();
    const calls: string[] = [];
    const stopFirst = listenNative("change_router", () => {
      calls.push("first");
      stopFirst();
    });
    const stopSecond = listenNative("change_router", () => calls.push("second"));
    shell.deliver("change_router", "id");
    shell.deliver("change_router", "id");
    expect(calls).toEqual(["first", "second", "second"]);
    stopSecond();
  });
});
