import * as Tooltip from "@radix-ui/react-tooltip";
import { Pencil } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { CommitInput } from "../commits/CommitInput";

interface MessageCellProps {
  message: string;
  /** Rewords the commit; answers whether it was reworded. */
  onReword: (message: string) => Promise<boolean>;
}

/**
 * The message on one line; when it is cut, a tooltip below shows it whole
 * with its line breaks. The pencil shown on hover turns the text into a
 * field; editing ends after the submission or on cancel.
 */
export function MessageCell({ message, onReword }: MessageCellProps) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState(false);
  const [busy, setBusy] = useState(false);
  // Whether the text is cut is known only once it is laid out: asked at the first hover.
  const [cut, setCut] = useState(false);

  if (editing) {
    const submit = async (text: string) => {
      setBusy(true);
      try {
        await onReword(text);
      } finally {
        setBusy(false);
        setEditing(false);
      }
    };
    return (
      <div className="timeline-message editing">
        <CommitInput
          initialMessage={message}
          placeholder={t("Enter description and press Enter to create a commit")}
          busy={busy}
          onSubmit={(text) => void submit(text)}
          onCancel={() => setEditing(false)}
        />
      </div>
    );
  }

  const text = (
    <span className="timeline-message-text" onPointerEnter={(event) => setCut(event.currentTarget.scrollWidth > event.currentTarget.clientWidth)}>
      {message}
    </span>
  );
  return (
    <div className="timeline-message">
      {cut ? (
        <Tooltip.Root>
          <Tooltip.Trigger asChild>{text}</Tooltip.Trigger>
          <Tooltip.Portal>
            <Tooltip.Content className="tooltip timeline-message-whole" side="bottom" sideOffset={4}>
              {message}
            </Tooltip.Content>
          </Tooltip.Portal>
        </Tooltip.Root>
      ) : (
        text
      )}
      <button type="button" className="icon-button timeline-reword" aria-label="Edit" onClick={() => setEditing(true)}>
        <Pencil size={14} />
      </button>
    </div>
  );
}
