import * as Popover from "@radix-ui/react-popover";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { AppEvent, listenEvent } from "../shell/events";
import { isComposing } from "../ui/keyboard";
import { decideSubmit, MESSAGE_MAX_LENGTH } from "./commitRules";
import { MessageCounter } from "./MessageCounter";
import { useEscapeAnywhere } from "./useEscapeAnywhere";

interface CommitInputProps {
  initialMessage: string;
  placeholder: string;
  busy: boolean;
  onSubmit: (message: string) => void;
  onCancel: () => void;
  /** An icon at the input's left that toggles `popoverContent` below the input (the timeline's change list). */
  popoverTrigger?: ReactNode;
  popoverContent?: ReactNode;
}

/**
 * One-line commit message field (the timeline's working row and rewording,
 * the mini window). Enter tries to submit, and so does a click anywhere in
 * the window outside the field: people expect the click away to keep what
 * they typed. Escape anywhere cancels; the global "create_commit" focuses it.
 *
 *   <CommitInput initialMessage="" placeholder={...} busy={committing}
 *     onSubmit={(message) => ...} onCancel={() => ...} popoverTrigger={<List />} popoverContent={<ChangeList />} />
 */
export function CommitInput({ initialMessage, placeholder, busy, onSubmit, onCancel, popoverTrigger, popoverContent }: CommitInputProps) {
  const [text, setText] = useState(initialMessage);
  const [popoverOpen, setPopoverOpen] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const control = useRef<HTMLDivElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  useEscapeAnywhere(onCancel);

  const trySubmit = (current: string) => {
    const decision = decideSubmit(current, initialMessage);
    if (decision === "cancel") onCancel();
    else if (decision === "submit") onSubmit(current);
  };
  // The document listener sees the latest text and callbacks without being set up again.
  const latestTry = useRef(() => trySubmit(text));
  useLayoutEffect(() => {
    latestTry.current = () => trySubmit(text);
  });

  useEffect(() => {
    field.current?.focus();
    const focus = () => field.current?.focus();
    return listenEvent(AppEvent.createCommit, focus);
  }, []);

  useEffect(() => {
    const clickAway = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (!target) return;
      // The field's own control and its popover belong to it.
      if (control.current?.contains(target) || popover.current?.contains(target)) return;
      latestTry.current();
    };
    document.addEventListener("mousedown", clickAway);
    return () => document.removeEventListener("mousedown", clickAway);
  }, []);

  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Backspace") event.stopPropagation();
    if (event.key !== "Enter" || isComposing(event)) return;
    event.preventDefault();
    trySubmit(text);
  };

  const input = (
    <div className="commit-input" ref={control}>
      {popoverTrigger && (
        <Popover.Trigger className="icon-button commit-input-trigger" type="button">
          {popoverTrigger}
        </Popover.Trigger>
      )}
      <input
        ref={field}
        className="commit-input-field"
        maxLength={MESSAGE_MAX_LENGTH}
        placeholder={placeholder}
        value={text}
        disabled={busy}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={keyDown}
      />
      <MessageCounter length={text.length} />
    </div>
  );
  if (!popoverTrigger) return input;
  return (
    <Popover.Root open={popoverOpen} onOpenChange={setPopoverOpen}>
      <Popover.Anchor asChild>{input}</Popover.Anchor>
      <Popover.Portal>
        <Popover.Content ref={popover} className="popover commit-input-popover" side="bottom" align="start" sideOffset={4}>
          {popoverContent}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
