import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Ellipsis, FolderOpen, Split, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DeleteCommitDialog } from "../commits/DeleteCommitDialog";
import { openFolder } from "../commits/openFolder";
import type { Commit } from "../records/records";
import { changeViewType } from "../state/commitsTableSlice";
import { useAppDispatch } from "../state/store";
import { LazyHint } from "../ui/LazyHint";
import { MenuStandIn } from "./ControlStandIns";

interface RowActionsProps {
  commit: Commit;
  active: boolean;
  childCount: number;
  folder: string;
  /** False while the row is first drawn: the menu is a stand-in until then. */
  menuReady: boolean;
}

/**
 * The last cell of a commit row: the active commit opens its folder; a
 * commit where history splits leads to the logic map, where the branches can
 * be seen; any other can be deleted from its menu.
 */
export function RowActions({ commit, active, childCount, folder, menuReady }: RowActionsProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const [deleting, setDeleting] = useState(false);

  if (active) {
    return (
      <LazyHint content={t("Open folder")}>
        <button type="button" className="icon-button timeline-open-folder" aria-label={t("Open folder")} onClick={() => openFolder(folder)}>
          <FolderOpen size={16} />
        </button>
      </LazyHint>
    );
  }
  if (childCount > 1) {
    return (
      <LazyHint content={t("The current commit has more than 1 child node")}>
        <button
          type="button"
          className="icon-button timeline-split"
          aria-label={t("The current commit has more than 1 child node")}
          onClick={() => dispatch(changeViewType("logicMap"))}
        >
          <Split size={16} />
        </button>
      </LazyHint>
    );
  }
  if (!menuReady) return <MenuStandIn />;
  return (
    <>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger className="icon-button timeline-menu">
          <Ellipsis size={16} />
          <span className="visually-hidden">Open menu</span>
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content className="menu" align="end" sideOffset={4}>
            <DropdownMenu.Item className="menu-item" onSelect={() => setDeleting(true)}>
              <Trash2 size={14} />
              {t("Delete")}
            </DropdownMenu.Item>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      {deleting && <DeleteCommitDialog commit={commit} viewerType="timeline" open onOpenChange={setDeleting} />}
    </>
  );
}
