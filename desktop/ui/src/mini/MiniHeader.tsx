import { Maximize2, Pin, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { switchToMain, switchToMini } from "../modes/windowModes";
import type { Project } from "../records/records";
import { Hint } from "../ui/Hint";

interface MiniHeaderProps {
  project: Project | null;
  pinned: boolean;
  onTogglePinned: () => void;
}

/** The mini window's title bar: the project's name, the pin, full mode and close. It moves the window. */
export function MiniHeader({ project, pinned, onTogglePinned }: MiniHeaderProps) {
  const { t } = useTranslation();
  const name = project?.name ?? "";
  return (
    <header className="mini-header" data-drag-region>
      <Hint content={name} small>
        <span className="mini-header-name ellipsis">{name}</span>
      </Hint>
      <button
        className={pinned ? "icon-button mini-pin pinned" : "icon-button mini-pin"}
        aria-label="pin"
        aria-pressed={pinned}
        onClick={onTogglePinned}
      >
        <Pin size={14} />
      </button>
      <Hint content={t("Main Window")}>
        <button
          className="icon-button"
          aria-label={t("Main Window")}
          onClick={() => void switchToMain(project?.id).catch((error) => console.error("switch_to_main_mode failed", error))}
        >
          <Maximize2 size={14} />
        </button>
      </Hint>
      <button className="icon-button" aria-label="close" onClick={() => void switchToMini(false)}>
        <X size={16} />
      </button>
    </header>
  );
}
