/**
 * A call to the native side that did not succeed: the command answered a
 * failure, or the channel itself failed. `text` is what the user may be shown
 * (the command's own failure text, or a text that names the channel fault);
 * `command` names the call for the console and for code that tells failures
 * apart.
 */
export class CommandFailure extends Error {
  constructor(
    readonly command: string,
    readonly text: string,
  ) {
    super(text);
    this.name = "CommandFailure";
  }
}

/** The text to show for a failure: a failed call's text, a text as it is, anything else as String gives it. */
export function failureText(failure: unknown): string {
  if (failure instanceof CommandFailure) return failure.text;
  return String(failure);
}
