import * as Popover from "@radix-ui/react-popover";
import { useState } from "react";
import { isMarkName, MARK_COLOURS, MARK_NAMES, type MarkName } from "./markColours";

interface MarkPickerProps {
  /** The current mark's name, or null without one. */
  mark: string | null;
  /** Without a mark the empty ring shows only while the pointer is over the enclosing `.commit-hover-host`. */
  hideEmpty?: boolean;
  onChange: (mark: MarkName | null) => void;
}

function MarkDot({ mark }: { mark: MarkName }) {
  return <span className="mark-dot" style={{ backgroundColor: MARK_COLOURS[mark] }} />;
}

/**
 * A commit's colour mark: its dot (or an empty ring), opening a popover with
 * the three colours and the crossed ring for no mark. A choice closes it and
 * runs `onChange`.
 *
 *   <MarkPicker mark={commit.mark?.name ?? null} hideEmpty onChange={(mark) => changeMark(commit, mark)} />
 */
export function MarkPicker({ mark, hideEmpty = false, onChange }: MarkPickerProps) {
  const [open, setOpen] = useState(false);
  const current = isMarkName(mark) ? mark : null;
  const choose = (choice: MarkName | null) => {
    setOpen(false);
    onChange(choice);
  };
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger
        className={`mark-picker-trigger${current === null && hideEmpty ? " hide-empty" : ""}`}
        aria-label={current ?? "no mark"}
        data-mark={current ?? ""}
        type="button"
        onClick={(event) => event.stopPropagation()}
      >
        {current ? <MarkDot mark={current} /> : <span className="mark-ring" />}
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="popover mark-picker" side="bottom" sideOffset={4} onClick={(event) => event.stopPropagation()}>
          {MARK_NAMES.map((name) => (
            <button key={name} className="mark-choice" aria-label={name} type="button" onClick={() => choose(name)}>
              <MarkDot mark={name} />
            </button>
          ))}
          <button className="mark-choice" aria-label="no mark" type="button" onClick={() => choose(null)}>
            <span className="mark-ring crossed" />
          </button>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
