import { followsWindowsRules } from "../shell/platform";
import { switchToMini } from "../modes/windowModes";
import { CloseControl } from "./CloseControl";
import { ProjectBar } from "./ProjectBar";
import { ProjectMenu } from "./ProjectMenu";
import { UserMenu } from "./UserMenu";
import { useProjectPageId } from "./useProjectPageMatch";
import { WindowButtons } from "./WindowButtons";

/** The main window's own title bar; the whole bar moves the window. */
export function TitleBar() {
  const projectId = useProjectPageId();
  const windows = followsWindowsRules();
  const toMini = () => switchToMini(true, projectId).catch((error) => console.error("switching to mini mode failed", error));
  return (
    <header className="title-bar" data-drag-region>
      <div className="title-bar-side">{windows && <UserMenu />}</div>
      <div className="title-bar-centre">
        <ProjectBar />
        <ProjectMenu />
      </div>
      <div className="title-bar-side right">
        <button className="button small" onClick={() => void toMini()}>
          Mini
        </button>
        {windows ? (
          <>
            <WindowButtons />
            <CloseControl button />
          </>
        ) : (
          <>
            <CloseControl button={false} />
            <UserMenu />
          </>
        )}
      </div>
    </header>
  );
}
