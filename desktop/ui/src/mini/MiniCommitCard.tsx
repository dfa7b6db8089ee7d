import { CircleDot, FolderOpen, LoaderCircle, Pencil } from "lucide-react";
import { useEffect, useRef, useState, type ReactElement, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { isMarkName, MARK_COLOURS } from "../commits/markColours";
import { MessageEditor } from "../commits/MessageEditor";
import { useEditCommitAction, useSwitchCommitAction } from "../commits/useCommitActions";
import type { MarkedCommit } from "../records/records";
import { invokeCommand } from "../shell/commands";
import { Hint } from "../ui/Hint";
import { formatCardTime } from "./formatCardTime";

interface MiniCommitCardProps {
  commit: MarkedCommit;
  active: boolean;
  folder: string;
  needCommit: boolean;
}

/** Whether the element is cut off by its scrolling list. */
function partlyHidden(element: HTMLElement): boolean {
  const list = element.closest(".mini-commit-list");
  if (!list) return false;
  const box = element.getBoundingClientRect();
  const view = list.getBoundingClientRect();
  return box.top < view.top || box.bottom > view.bottom;
}

/** A tooltip once the card has been pointed at: a long history draws thousands of cards. */
function CardHint({ armed, content, children }: { armed: boolean; content: ReactNode; children: ReactElement }) {
  return armed ? <Hint content={content}>{children}</Hint> : children;
}

/** One commit of the mini window: its time, message and mark; switch to it or reword it. */
export function MiniCommitCard({ commit, active, folder, needCommit }: MiniCommitCardProps) {
  const { t } = useTranslation();
  const card = useRef<HTMLDivElement>(null);
  const [editing, setEditing] = useState(false);
  const [rewording, setRewording] = useState(false);
  const [armed, setArmed] = useState(false);
  const { switching, switchCommitAction } = useSwitchCommitAction("mini", needCommit);
  const { editCommitAction } = useEditCommitAction("mini", needCommit);

  useEffect(() => {
    if (active && card.current && partlyHidden(card.current)) card.current.scrollIntoView({ block: "nearest" });
  }, [active]);

  const switchHere = async () => {
    if (await switchCommitAction(commit)) {
      captureUsageEvent("switch_commit_success", { is_mini_mode: true, project_viewer_type: "mini" });
    }
  };
  const reword = async (message: string) => {
    setRewording(true);
    try {
      await editCommitAction(commit.hash, message);
    } catch (error) {
      console.error("rewording failed", error);
    } finally {
      setRewording(false);
      setEditing(false);
    }
  };
  const openFolder = () => void invokeCommand("open", { path: folder }).catch((error) => console.error("open failed", error));

  const colour = commit.mark && isMarkName(commit.mark.name) ? MARK_COLOURS[commit.mark.name] : undefined;
  return (
    <div
      ref={card}
      className={active ? "mini-commit-card active" : "mini-commit-card"}
      data-hash={commit.hash}
      onPointerEnter={() => setArmed(true)}
      onFocus={() => setArmed(true)}
    >
      <div className="mini-card-top">
        <span className="mini-card-time">{formatCardTime(commit.time)}</span>
        <button className="icon-button mini-card-edit" aria-label="reword" onClick={() => setEditing(true)}>
          <Pencil size={12} />
        </button>
        {active ? (
          <CardHint armed={armed} content={t("Open folder")}>
            <button className="icon-button" aria-label={t("Open folder")} onClick={openFolder}>
              <FolderOpen size={14} />
            </button>
          </CardHint>
        ) : (
          <CardHint armed={armed} content={t("Switch to this commit")}>
            <button className="icon-button" aria-label={t("Switch to this commit")} onClick={() => void switchHere()}>
              {switching ? <LoaderCircle className="spinning" size={14} /> : <CircleDot size={14} />}
            </button>
          </CardHint>
        )}
      </div>
      {editing ? (
        <MessageEditor
          initialMessage={commit.message}
          placeholder={t("Enter description and press Enter to create a commit")}
          busy={rewording}
          onSubmit={(message) => void reword(message)}
          onCancel={() => setEditing(false)}
        />
      ) : (
        <CardHint armed={armed} content={commit.message}>
          <div className="mini-card-message">
            {colour && <span className="mini-mark-dot" style={{ background: colour }} />}
            {commit.message}
          </div>
        </CardHint>
      )}
    </div>
  );
}
