import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { isComposing } from "../ui/keyboard";
import { decideSubmit, MESSAGE_MAX_LENGTH } from "./commitRules";
import { MessageCounter } from "./MessageCounter";
import { createSubmitThrottle } from "./submitThrottle";
import { useEscapeAnywhere } from "./useEscapeAnywhere";

/** Minimum time between two tries to submit: Enter and the blur that follows count once. */
export const EDITOR_SUBMIT_INTERVAL_MS = 1000;

interface MessageEditorProps {
  initialMessage: string;
  placeholder: string;
  busy: boolean;
  onSubmit: (message: string) => void;
  onCancel: () => void;
}

/**
 * Three-row editor of a commit message (rewording in the logic map's popover).
 * Enter and leaving the field try to submit, at most once a second: the
 * unchanged text cancels, a blank one does nothing. Escape anywhere cancels.
 */
export function MessageEditor({ initialMessage, placeholder, busy, onSubmit, onCancel }: MessageEditorProps) {
  const [text, setText] = useState(() => initialMessage.trim());
  const field = useRef<HTMLTextAreaElement>(null);
  const throttle = useRef(createSubmitThrottle(EDITOR_SUBMIT_INTERVAL_MS));
  useEscapeAnywhere(onCancel);

  useEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
    element.scrollTop = element.scrollHeight;
  }, []);

  const trySubmit = () => {
    if (!throttle.current.tryNow()) return;
    const decision = decideSubmit(text, initialMessage);
    if (decision === "cancel") onCancel();
    else if (decision === "submit") onSubmit(text);
  };
  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || isComposing(event)) return;
    event.preventDefault();
    trySubmit();
  };
  return (
    <div className="message-editor">
      <textarea
        ref={field}
        className="message-field"
        rows={3}
        maxLength={MESSAGE_MAX_LENGTH}
        placeholder={placeholder}
        value={text}
        disabled={busy}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={keyDown}
        onBlur={trySubmit}
      />
      <MessageCounter length={text.length} />
    </div>
  );
}
