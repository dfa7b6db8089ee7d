import { Ellipsis } from "lucide-react";
import { isMarkName, MARK_COLOURS } from "../commits/markColours";

/*
 * What a row's mark picker and menu look like before they are set up. A jump
 * down a long history brings thirty new rows at once; they are drawn with
 * these first, and their popover controls follow right after, in the
 * background, so scrolling does not wait for them.
 */

export function MarkStandIn({ mark }: { mark: string | null }) {
  const current = isMarkName(mark) ? mark : null;
  return (
    <button
      type="button"
      tabIndex={-1}
      className={`mark-picker-trigger${current === null ? " hide-empty" : ""}`}
      aria-label={current ?? "no mark"}
      data-mark={current ?? ""}
    >
      {current ? <span className="mark-dot" style={{ backgroundColor: MARK_COLOURS[current] }} /> : <span className="mark-ring" />}
    </button>
  );
}

export function MenuStandIn() {
  return (
    <button type="button" tabIndex={-1} className="icon-button timeline-menu">
      <Ellipsis size={16} />
      <span className="visually-hidden">Open menu</span>
    </button>
  );
}
