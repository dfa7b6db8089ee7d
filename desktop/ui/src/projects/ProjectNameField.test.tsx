import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ProjectNameField } from "./ProjectNameField";

describe("ProjectNameField", () => {
  it("passes typed names on and keeps an input method's Enter from submitting the dialog", () => {
    const onChange = vi.fn();
    render(<ProjectNameField value="" onChange={onChange} />);
    const field = screen.getByRole("textbox", { name: "Project Name" });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "图纸" } });
    expect(onChange).toHaveBeenCalledWith("图纸");
    // fireEvent answers false when the default (the form's implicit submit) was prevented.
    expect(fireEvent.keyDown(field, { key: "Enter", keyCode: 229 })).toBe(false);
    expect(fireEvent.keyDown(field, { key: "Enter", isComposing: true })).toBe(false);
    expect(fireEvent.keyDown(field, { key: "Enter" })).toBe(true);
  });
});
