import { useLayoutEffect, useRef } from "react";
import { Hint } from "../ui/Hint";

/** A path in a read-only field, scrolled to its end, whole in a tooltip. */
export function ReadOnlyPath({ path, label }: { path: string; label: string }) {
  const field = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    if (field.current) field.current.scrollLeft = field.current.scrollWidth;
  }, [path]);
  return (
    <Hint content={path} small>
      <input ref={field} className="text-field read-only" aria-label={label} readOnly value={path} />
    </Hint>
  );
}
