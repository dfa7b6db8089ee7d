import * as Popover from "@radix-ui/react-popover";
import { LoaderCircle, Plus } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { showMessage } from "../notify/notifications";
import { useSetting } from "../settings/useSetting";
import { AppEvent, listenEvent } from "../shell/events";
import { Hint } from "../ui/Hint";
import { isComposing } from "../ui/keyboard";
import { createCommit } from "./commitActions";
import { acceleratorLabel, MESSAGE_MAX_LENGTH } from "./commitRules";
import { MessageCounter } from "./MessageCounter";

interface CommitButtonProps {
  folder: string;
  /** Runs after a successful commit (reload the change state and the commits, report the event). */
  onCommitted: () => void;
}

/**
 * The "Commit" button with its message popover. Enter commits a non-blank
 * message as typed and closes the popover; the global "create_commit" opens
 * the popover through the button, scrolled into view.
 *
 *   <CommitButton folder={project.location} onCommitted={afterCommit} />
 */
export function CommitButton({ folder, onCommitted }: CommitButtonProps) {
  const { t } = useTranslation();
  const shortcuts = useSetting("shortcuts");
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [committing, setCommitting] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const openRef = useRef(open);
  useLayoutEffect(() => {
    openRef.current = open;
  });

  useEffect(
    () =>
      listenEvent(AppEvent.createCommit, () => {
        if (openRef.current || !button.current) return;
        button.current.scrollIntoView?.({ block: "nearest", inline: "nearest" });
        button.current.click();
      }),
    [],
  );

  const commit = async (message: string) => {
    setOpen(false);
    setText("");
    setCommitting(true);
    try {
      await createCommit(folder, message);
    } catch (failure) {
      console.error("commit failed", failure);
      showMessage("error", t("Failed to create commit"));
      return;
    } finally {
      setCommitting(false);
    }
    onCommitted();
  };
  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || isComposing(event)) return;
    event.preventDefault();
    if (text.trim() !== "") void commit(text);
  };

  const trigger = (
    <Popover.Trigger asChild>
      <button ref={button} className="button small primary commit-button" disabled={committing} type="button">
        {committing ? <LoaderCircle className="spin" size={14} /> : <Plus size={14} />}
        {t("Commit")}
      </button>
    </Popover.Trigger>
  );
  const accelerator = shortcuts?.create_commit ?? "";
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      {accelerator ? (
        <Hint content={acceleratorLabel(accelerator)} delay={300}>
          {trigger}
        </Hint>
      ) : (
        trigger
      )}
      <Popover.Portal>
        <Popover.Content
          className="popover commit-popover"
          side="bottom"
          align="end"
          sideOffset={4}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            field.current?.focus();
          }}
        >
          <textarea
            ref={field}
            className="message-field"
            rows={3}
            maxLength={MESSAGE_MAX_LENGTH}
            placeholder={t("Enter description and press Enter to create a commit")}
            value={text}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={keyDown}
          />
          <MessageCounter length={text.length} />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
