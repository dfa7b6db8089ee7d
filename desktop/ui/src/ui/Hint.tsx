import * as Tooltip from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";

export type HintSide = "top" | "right" | "bottom" | "left";

/** A tooltip around one element, shown on hover and keyboard focus. */
export function Hint({
  content,
  children,
  delay,
  side,
  small,
}: {
  content: ReactNode;
  children: ReactNode;
  delay?: number;
  side?: HintSide;
  small?: boolean;
}) {
  return (
    <Tooltip.Root delayDuration={delay}>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content className={small ? "tooltip small" : "tooltip"} side={side} sideOffset={4}>
          {content}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
