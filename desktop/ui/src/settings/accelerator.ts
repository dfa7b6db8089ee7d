/** The parts of a key press that an accelerator text is built from. */
export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta"]);

/**
 * The accelerator text of a key press ("Ctrl+Shift+N"). With macOS rules the
 * Command and Option keys count, and with Option held the key comes from its
 * physical position, since Option turns letters into other characters. A
 * press of a modifier alone ends in "+", which is no complete accelerator.
 */
export function acceleratorOf(press: KeyPress, macRules: boolean): string {
  let text = "";
  if (press.ctrlKey) text += "Ctrl+";
  let key = press.key;
  if (macRules) {
    if (press.metaKey) text += "Command+";
    if (press.altKey) {
      text += "Option+";
      key = press.code.replace(/^Key/, "");
    }
  } else if (press.altKey) {
    text += "Alt+";
  }
  if (press.shiftKey) text += "Shift+";
  if (!MODIFIER_KEYS.has(press.key)) text += key.toUpperCase();
  return text;
}

/** At least one modifier, then exactly one key after the last plus sign. */
export function isCompleteAccelerator(text: string): boolean {
  return /(Ctrl|Alt|Shift|Command|Option)\+[^+]+$/.test(text);
}
