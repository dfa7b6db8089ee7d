import { OctagonX, PencilLine, SquarePlus } from "lucide-react";
import type { DiffStatus } from "../records/records";

/** A plus in a square for an added file, a crossed octagon for a deleted one, a pencil mark for a modified one. */
export function ChangeStatusIcon({ status }: { status: DiffStatus }) {
  if (status === "Added") return <SquarePlus className="status-icon added" size={16} aria-label="Added" />;
  if (status === "Deleted") return <OctagonX className="status-icon deleted" size={16} aria-label="Deleted" />;
  if (status === "Modified") return <PencilLine className="status-icon modified" size={16} aria-label="Modified" />;
  return null;
}
