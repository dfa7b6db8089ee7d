import * as ContextMenu from "@radix-ui/react-context-menu";
import * as Popover from "@radix-ui/react-popover";
import { CircleDot, FolderOpen, Pencil, Trash2 } from "lucide-react";
import { memo, useState, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { canDeleteCommit } from "../commits/commitRules";
import { DeleteCommitDialog } from "../commits/DeleteCommitDialog";
import { MarkPicker } from "../commits/MarkPicker";
import { MessageEditor } from "../commits/MessageEditor";
import { openFolder } from "../commits/openFolder";
import { useChangeMarkAction, useEditCommitAction, useSwitchCommitAction } from "../commits/useCommitActions";
import type { MarkedCommit } from "../records/records";
import { Hint } from "../ui/Hint";
import { LazyHint } from "../ui/LazyHint";
import { formatCardTime } from "./formatCardTime";

export const SWITCHING_ANIMATION = "/assets/loading-31887277.gif";

interface CommitCardProps {
  commit: MarkedCommit;
  folder: string;
  active: boolean;
  selected: boolean;
  highlighted: boolean;
  childCount: number;
  needCommit: boolean;
  onSelect: (commit: MarkedCommit, event: MouseEvent) => void;
  /** Brings the next commit's box to the middle: where the user goes when the folder must be committed first. */
  onShowCreateBox: () => void;
}

const stop = (event: MouseEvent) => event.stopPropagation();

function SwitchButton({ commit, needCommit, onShowCreateBox }: Pick<CommitCardProps, "commit" | "needCommit" | "onShowCreateBox">) {
  const { t } = useTranslation();
  const { switching, switchCommitAction } = useSwitchCommitAction("main", needCommit);
  const click = async (event: MouseEvent) => {
    event.stopPropagation();
    if (await switchCommitAction(commit)) {
      captureUsageEvent("switch_commit_success", { is_mini_mode: false, project_viewer_type: "logicMap" });
    }
    if (needCommit) onShowCreateBox();
  };
  return (
    <LazyHint content={t("Switch to this commit")} delay={700}>
      <button
        className="icon-button card-action switch-button"
        aria-label={t("Switch to this commit")}
        type="button"
        onClick={(event) => void click(event)}
      >
        {switching ? <img src={SWITCHING_ANIMATION} width={16} height={16} alt="" /> : <CircleDot size={14} />}
      </button>
    </LazyHint>
  );
}

function MessageEditButton({ commit, needCommit, onShowCreateBox }: Pick<CommitCardProps, "commit" | "needCommit" | "onShowCreateBox">) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const { editCommitAction } = useEditCommitAction("main", needCommit);
  const submit = async (message: string) => {
    setBusy(true);
    try {
      if (await editCommitAction(commit.hash, message)) setOpen(false);
    } finally {
      setBusy(false);
    }
    if (needCommit) onShowCreateBox();
  };
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger className="icon-button card-action edit-button" aria-label="edit" type="button" onClick={stop}>
        <Pencil size={12} />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          className="popover edit-popover"
          side="bottom"
          sideOffset={4}
          onClick={stop}
          onOpenAutoFocus={(event) => event.preventDefault()}
        >
          <MessageEditor
            initialMessage={commit.message}
            placeholder={t("Enter description and press Enter to create a commit")}
            busy={busy}
            onSubmit={(message) => void submit(message)}
            onCancel={() => setOpen(false)}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/**
 * One commit's box in the logic map: time, switch or open-folder button,
 * message with rewording, mark, and the right-click menu with "Delete".
 */
export const CommitCard = memo(function CommitCard(props: CommitCardProps) {
  const { commit, folder, active, selected, highlighted, childCount, needCommit, onSelect, onShowCreateBox } = props;
  const { t } = useTranslation();
  const changeMark = useChangeMarkAction("logicMap");
  const [deleting, setDeleting] = useState(false);
  const deletable = canDeleteCommit(commit.hash, active ? commit.hash : "", childCount);
  const classes = ["commit-card", "commit-hover-host", selected ? "selected" : "", highlighted ? "highlighted" : ""].filter(Boolean).join(" ");
  const message = commit.message.trim();

  const deleteItem = (
    <ContextMenu.Item
      className={`menu-item danger${deletable ? "" : " dimmed"}`}
      aria-disabled={!deletable}
      onSelect={(event) => {
        if (!deletable) event.preventDefault();
        else setDeleting(true);
      }}
    >
      <Trash2 size={14} /> {t("Delete")}
    </ContextMenu.Item>
  );
  return (
    <>
      <ContextMenu.Root>
        <ContextMenu.Trigger asChild>
          <div
            id={`commit-card-${commit.hash}`}
            className={classes}
            data-active={active}
            data-selected={selected}
            data-hash={commit.hash}
            onClick={(event) => {
              event.stopPropagation();
              onSelect(commit, event);
            }}
          >
            <div className="commit-card-top">
              <span className="commit-card-time">{formatCardTime(commit.time)}</span>
              {active ? (
                <button
                  className="icon-button card-action"
                  aria-label={t("Open folder")}
                  type="button"
                  onClick={(event) => (stop(event), openFolder(folder))}
                >
                  <FolderOpen size={14} />
                </button>
              ) : (
                <SwitchButton commit={commit} needCommit={needCommit} onShowCreateBox={onShowCreateBox} />
              )}
            </div>
            <div className="commit-card-bottom">
              <LazyHint content={<span className="card-message-tooltip">{message}</span>} delay={500}>
                <span className="commit-card-message">{message}</span>
              </LazyHint>
              <MessageEditButton commit={commit} needCommit={needCommit} onShowCreateBox={onShowCreateBox} />
              <MarkPicker mark={commit.mark?.name ?? null} hideEmpty onChange={(mark) => void changeMark(commit, mark)} />
            </div>
          </div>
        </ContextMenu.Trigger>
        <ContextMenu.Portal>
          <ContextMenu.Content className="menu" onClick={stop}>
            {deletable ? deleteItem : <Hint content={t("undeletable：currently a working commit or has more than 1 child node")}>{deleteItem}</Hint>}
          </ContextMenu.Content>
        </ContextMenu.Portal>
      </ContextMenu.Root>
      {deleting && <DeleteCommitDialog commit={commit} viewerType="logicMap" open={deleting} onOpenChange={setDeleting} />}
    </>
  );
});
