import i18n from "i18next";
import { useEffect, useMemo } from "react";
import { useParams } from "react-router";
import { openProject, PROJECT_ACCESS_ERROR } from "../commits/openProject";
import { useCompareOnSecondCommit } from "../commits/useCommitSelection";
import { useTrackChanges } from "../commits/useTrackChanges";
import { useFolderChangeState } from "../frame/folderChangeState";
import { LogicMapView } from "../logicmap/LogicMapView";
import { showMessage } from "../notify/notifications";
import { ProjectPageContext } from "../project/projectPageContext";
import { selectProjectViewType, updateSelectecdCommits } from "../state/commitsTableSlice";
import { resetData } from "../state/projectSlice";
import { useAppDispatch, useAppSelector } from "../state/store";
import { useOpenProject } from "../state/useOpenProject";
import { TimelineView } from "../timeline/TimelineView";

/**
 * A project's page: opens the project, follows its folder's changes and shows
 * its commits as the logic map or the timeline.
 */
export function ProjectPageView() {
  const { projectId } = useParams();
  const dispatch = useAppDispatch();
  const { project } = useOpenProject(projectId);
  const viewType = useAppSelector(selectProjectViewType);
  const folder = project?.id === projectId ? project?.location : undefined;
  const { needCommit, recordsMap, checkNeedCommit } = useTrackChanges(folder);
  const { setNeedCommit } = useFolderChangeState();

  useEffect(() => {
    if (projectId) void openProject(projectId, () => showMessage("error", i18n.t(PROJECT_ACCESS_ERROR)));
  }, [projectId]);
  useEffect(() => setNeedCommit(needCommit), [needCommit, setNeedCommit]);
  useEffect(
    () => () => {
      setNeedCommit(false);
      dispatch(resetData());
      dispatch(updateSelectecdCommits({}));
    },
    [dispatch, setNeedCommit],
  );
  useCompareOnSecondCommit(projectId, viewType);

  const pageState = useMemo(
    () => ({ folder: folder ?? "", needCommit, recordsMap, checkNeedCommit }),
    [folder, needCommit, recordsMap, checkNeedCommit],
  );
  return (
    <ProjectPageContext.Provider value={pageState}>
      <div className="view project-page-view">{viewType === "timeline" ? <TimelineView /> : <LogicMapView />}</div>
    </ProjectPageContext.Provider>
  );
}
