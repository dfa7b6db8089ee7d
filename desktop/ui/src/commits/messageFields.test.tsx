import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { CommitInput } from "./CommitInput";
import { MessageEditor } from "./MessageEditor";

const onSubmit = vi.fn();
const onCancel = vi.fn();
beforeEach(() => {
  onSubmit.mockReset();
  onCancel.mockReset();
});

describe("MessageEditor", () => {
  const editor = () => {
    render(<MessageEditor initialMessage={" first drawing \n"} placeholder="p" busy={false} onSubmit={onSubmit} onCancel={onCancel} />);
    return screen.getByRole("textbox") as HTMLTextAreaElement;
  };

  it("starts with the trimmed message, focused with the caret at the end", () => {
    const field = editor();
    expect(field.value).toBe("first drawing");
    expect(document.activeElement).toBe(field);
    expect(field.selectionStart).toBe("first drawing".length);
  });

  it("Enter and the blur that follows submit once, as typed", () => {
    const field = editor();
    fireEvent.change(field, { target: { value: "new words " } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(onSubmit.mock.calls).toEqual([["new words "]]);
  });

  it("an Enter that confirms an input method's candidate submits nothing", () => {
    const field = editor();
    fireEvent.change(field, { target: { value: "新的" } });
    fireEvent.keyDown(field, { key: "Enter", keyCode: 229 });
    fireEvent.keyDown(field, { key: "Enter", isComposing: true });
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("the unchanged text cancels, a blank text does nothing, Escape anywhere cancels", () => {
    const field = editor();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    vi.useFakeTimers();
    try {
      vi.advanceTimersByTime(1000);
      fireEvent.change(field, { target: { value: "   " } });
      fireEvent.keyDown(field, { key: "Enter" });
      expect([onSubmit.mock.calls.length, onCancel.mock.calls.length]).toEqual([0, 1]);
    } finally {
      vi.useRealTimers();
    }
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});

describe("CommitInput", () => {
  const input = (initialMessage = "") => {
    render(
      <div>
        <button>elsewhere</button>
        <CommitInput initialMessage={initialMessage} placeholder="p" busy={false} onSubmit={onSubmit} onCancel={onCancel} />
      </div>,
    );
    return screen.getByPlaceholderText("p") as HTMLInputElement;
  };

  it("a click elsewhere in the window commits what was typed; a blank field does nothing", () => {
    const field = input();
    expect(document.activeElement).toBe(field);
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "plans for the roof" } });
    fireEvent.mouseDown(field);
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(onSubmit.mock.calls).toEqual([["plans for the roof"]]);
  });

  it("Enter submits, keeps to 200 characters, and Backspace stays in the field", () => {
    const field = input("old");
    expect(field.maxLength).toBe(200);
    const outer = vi.fn();
    document.addEventListener("keydown", outer);
    fireEvent.keyDown(field, { key: "Backspace" });
    document.removeEventListener("keydown", outer);
    expect(outer).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "new" } });
    fireEvent.keyDown(field, { key: "Enter", keyCode: 229 });
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onSubmit.mock.calls).toEqual([["new"]]);
  });
});
