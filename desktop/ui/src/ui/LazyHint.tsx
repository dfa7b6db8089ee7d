import { cloneElement, useState, type ReactElement } from "react";
import { Hint, type HintSide } from "./Hint";

type Hoverable = ReactElement<{ onPointerEnter?: () => void; onFocus?: () => void }>;

/**
 * A tooltip that is set up at the first hover or focus of its element: a view
 * that draws many elements with tooltips (the logic map's cards) pays for
 * the ones people point at only.
 */
export function LazyHint({ content, children, delay, side }: { content: React.ReactNode; children: Hoverable; delay?: number; side?: HintSide }) {
  const [armed, setArmed] = useState(false);
  if (!armed) return cloneElement(children, { onPointerEnter: () => setArmed(true), onFocus: () => setArmed(true) });
  return (
    <Hint content={content} delay={delay} side={side}>
      {children}
    </Hint>
  );
}
