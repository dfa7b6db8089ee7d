import { CircleCheck, Circle, GitCompare } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useSetting } from "../settings/useSetting";
import { followsWindowsRules } from "../shell/platform";
import { useAppSelector } from "../state/store";
import { useFolderChangeState } from "./folderChangeState";
import { useProjectPageId } from "./useProjectPageMatch";
import { selectOneCommitSelected } from "../state/commitsTableSlice";

function FolderState() {
  const { t } = useTranslation();
  const { needCommit } = useFolderChangeState();
  return needCommit ? (
    <span className="status-item">
      <Circle size={12} /> {t("Changes to folder")}
    </span>
  ) : (
    <span className="status-item">
      <CircleCheck size={12} /> {t("No changes to folder")}
    </span>
  );
}

function CreateProjectHint() {
  const { t } = useTranslation();
  const shortcuts = useSetting("shortcuts");
  return <span className="status-item">{`${shortcuts?.create_project ?? ""} ${t("Create Project")}`}</span>;
}

function CompareHint() {
  const { t } = useTranslation();
  const modifier = followsWindowsRules() ? "Ctrl" : "Command";
  return (
    <span className="status-item">
      <GitCompare size={12} /> {`${modifier} + ${t("2nd commit")}`}
    </span>
  );
}

/** The main window's bottom line: folder state or the create shortcut, and the comparison hint. */
export function StatusBar() {
  const onProjectPage = useProjectPageId() !== undefined;
  const oneCommitSelected = useAppSelector(selectOneCommitSelected);
  return (
    <footer className="status-bar">
      <div className="status-column">{onProjectPage ? <FolderState /> : <CreateProjectHint />}</div>
      <div className="status-column centre">{oneCommitSelected && <CompareHint />}</div>
      <div className="status-column" />
    </footer>
  );
}
