import { CircleDot } from "lucide-react";
import { Hint } from "../ui/Hint";

/** A commit's message with its icon, cut with an ellipsis and whole in a tooltip. */
export function CommitTitle({ message, className }: { message: string; className?: string }) {
  return (
    <span className={["commit-title", className].filter(Boolean).join(" ")}>
      <CircleDot className="commit-title-icon" size={14} />
      <Hint content={message} small>
        <span className="commit-title-text">{message}</span>
      </Hint>
    </span>
  );
}
