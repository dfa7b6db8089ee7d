import { MESSAGE_MAX_LENGTH } from "./commitRules";

/** The Enter mark and the "length/200" counter beside every commit message field. */
export function MessageCounter({ length }: { length: number }) {
  return (
    <span className="message-counter">
      <span className="message-enter-mark">⏎</span>
      <span>{`${length}/${MESSAGE_MAX_LENGTH}`}</span>
    </span>
  );
}
