import { useTranslation } from "react-i18next";
import { CommitButton } from "./CommitButton";

/**
 * `CommitButton` while the folder has changes, else the light text "No changes to folder".
 *
 *   <CommitStrip needCommit={needCommit} folder={folder} onCommitted={afterCommit} />
 */
export function CommitStrip({ needCommit, folder, onCommitted }: { needCommit: boolean; folder: string; onCommitted: () => void }) {
  const { t } = useTranslation();
  if (needCommit) return <CommitButton folder={folder} onCommitted={onCommitted} />;
  return <span className="no-changes-text">{t("No changes to folder")}</span>;
}
