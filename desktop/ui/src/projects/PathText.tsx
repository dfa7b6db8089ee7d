import { Folder } from "lucide-react";
import { useState, type MouseEvent } from "react";
import { Hint, type HintSide } from "../ui/Hint";

interface PathTextProps {
  path: string;
  onClick?: () => void;
  icon?: boolean;
  existing?: boolean;
  /** How many final characters stay visible however narrow the space. */
  suffixLength?: number;
  tooltipSide?: HintSide;
  underline?: boolean;
}

/** A path cut in its middle part when space runs short, its end always visible, whole in a tooltip. */
export function PathText({ path, onClick, icon = true, existing = true, suffixLength = 6, tooltipSide, underline }: PathTextProps) {
  const cut = path.length >= suffixLength ? path.length - suffixLength : 0;
  const [head, tail] = [path.slice(0, cut), path.slice(cut)];
  const click = onClick
    ? (event: MouseEvent) => {
        event.stopPropagation();
        onClick();
      }
    : undefined;
  // The tooltip is set up at the first hover or focus: a list draws hundreds of paths.
  const [armed, setArmed] = useState(false);
  const classes = ["path-text", existing ? "" : "missing", onClick ? "clickable" : "", underline ? "underline" : ""].filter(Boolean).join(" ");
  const text = (
    <span className={classes} onClick={click} onPointerEnter={() => setArmed(true)} onFocus={() => setArmed(true)}>
      {icon && <Folder className="path-text-icon" size={14} />}
      <span className="path-text-head">{head}</span>
      <span className="path-text-tail">{tail}</span>
    </span>
  );
  if (!armed) return text;
  return (
    <Hint content={path} side={tooltipSide} small>
      {text}
    </Hint>
  );
}
