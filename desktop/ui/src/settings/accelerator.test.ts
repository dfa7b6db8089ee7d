import { describe, expect, it } from "vitest";
import { acceleratorOf, isCompleteAccelerator, type KeyPress } from "./accelerator";

const press = (key: string, code: string, held: string): KeyPress => ({
  key,
  code,
  ctrlKey: held.includes("ctrl"),
  altKey: held.includes("alt"),
  shiftKey: held.includes("shift"),
  metaKey: held.includes("meta"),
});

describe("accelerator text of a key press", () => {
  // [key, code, modifiers held, Windows and Linux text, macOS text]
  it.each([
    ["N", "KeyN", "ctrl shift", "Ctrl+Shift+N", "Ctrl+Shift+N"],
    ["s", "KeyS", "ctrl", "Ctrl+S", "Ctrl+S"],
    ["k", "KeyK", "alt", "Alt+K", "Option+K"],
    // Option changes the character; the key's position names it.
    ["˚", "KeyK", "alt shift", "Alt+Shift+˚", "Option+Shift+K"],
    ["1", "Digit1", "alt", "Alt+1", "Option+DIGIT1"],
    ["p", "KeyP", "meta shift", "Shift+P", "Command+Shift+P"],
    ["p", "KeyP", "ctrl meta alt shift", "Ctrl+Alt+Shift+P", "Ctrl+Command+Option+Shift+P"],
    ["F5", "F5", "ctrl", "Ctrl+F5", "Ctrl+F5"],
    ["a", "KeyA", "", "A", "A"],
    ["Shift", "ShiftLeft", "shift", "Shift+", "Shift+"],
    ["Control", "ControlLeft", "ctrl", "Ctrl+", "Ctrl+"],
    ["Alt", "AltLeft", "alt", "Alt+", "Option+"],
    ["Meta", "MetaLeft", "meta", "", "Command+"],
  ])("%j (%s) with [%s] is %j, on macOS %j", (key, code, held, windowsText, macText) => {
    expect(acceleratorOf(press(key, code, held), false)).toBe(windowsText);
    expect(acceleratorOf(press(key, code, held), true)).toBe(macText);
  });
});

describe("complete accelerators", () => {
  it.each([
    ["Ctrl+Shift+N", true],
    ["Alt+K", true],
    ["Command+Option+K", true],
    ["Ctrl+F12", true],
    ["A", false],
    ["", false],
    ["Shift+", false],
    ["Ctrl+Shift+", false],
    ["Ctrl++", false],
    ["Hyper+K", false],
  ])("%j is complete: %s", (text, complete) => {
    expect(isCompleteAccelerator(text)).toBe(complete);
  });
});
