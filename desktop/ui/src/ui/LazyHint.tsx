import { cloneElement, useState, type FocusEvent, type PointerEvent, type ReactElement } from "react";
import { Hint, type HintSide } from "./Hint";

type Trigger = ReactElement<{ onPointerEnter?: (event: PointerEvent) => void; onFocus?: (event: FocusEvent) => void }>;

/**
 * A `Hint` set up at the first hover or focus of its element: a long list
 * draws many of them at every scroll, and most are never pointed at.
 */
export function LazyHint({ content, children, delay, side }: { content: string; children: Trigger; delay?: number; side?: HintSide }) {
  const [armed, setArmed] = useState(false);
  if (armed) {
    return (
      <Hint content={content} delay={delay} side={side}>
        {children}
      </Hint>
    );
  }
  return cloneElement(children, {
    onPointerEnter: (event: PointerEvent) => {
      setArmed(true);
      children.props.onPointerEnter?.(event);
    },
    onFocus: (event: FocusEvent) => {
      setArmed(true);
      children.props.onFocus?.(event);
    },
  });
}
