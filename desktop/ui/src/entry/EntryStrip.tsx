import { ChevronDown, ChevronUp, Files, GripHorizontal, LogOut, MessageSquareDiff, Scan } from "lucide-react";
import { useRef, useState } from "react";
import { useTrackChanges } from "../commits/useTrackChanges";
import { useDetectProject } from "../mini/detectProject";
import { useMiniProjects } from "../mini/useMiniProjects";
import { switchToMain, switchToMini } from "../modes/windowModes";
import { invokeCommand } from "../shell/commands";
import { useDrawnRegion } from "../ui/useDrawnRegion";
import { useTransparentPage } from "../ui/useTransparentPage";

/**
 * The floating strip at the screen's edge: whether the file manager's folder
 * belongs to a project and whether that project has changes; opens the mini
 * window, full mode, or quits.
 */
export function EntryStrip() {
  useTransparentPage();
  const strip = useRef<HTMLDivElement>(null);
  useDrawnRegion(strip);
  const projects = useMiniProjects();
  const { project } = useDetectProject(projects);
  const changed = useTrackChanges(project?.location).needCommit;
  const [expanded, setExpanded] = useState(false);

  const classes = ["entry-strip", project ? "linked" : "unlinked", changed ? "changed" : ""].filter(Boolean).join(" ");
  return (
    <div className={classes} ref={strip}>
      <button className="entry-item entry-status" aria-label="mini" onClick={() => void switchToMini(true)}>
        {project && changed ? <MessageSquareDiff size={16} /> : <Files size={16} />}
      </button>
      <div className="entry-item entry-grip" data-drag-region>
        <GripHorizontal size={16} />
      </div>
      {expanded && (
        <>
          <button
            className="entry-item"
            aria-label="main"
            onClick={() => void switchToMain().catch((error) => console.error("switch_to_main_mode failed", error))}
          >
            <Scan size={16} />
          </button>
          <button
            className="entry-item"
            aria-label="quit"
            onClick={() => void invokeCommand("quit_app").catch((error) => console.error("quit_app failed", error))}
          >
            <LogOut size={16} />
          </button>
        </>
      )}
      <button
        className="entry-item"
        aria-label={expanded ? "collapse" : "expand"}
        aria-expanded={expanded}
        onClick={() => setExpanded((was) => !was)}
      >
        {expanded ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
      </button>
    </div>
  );
}
