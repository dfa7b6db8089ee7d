import { useEffect } from "react";
import { useParams } from "react-router";
import { updateSelectecdCommits } from "../state/commitsTableSlice";
import { resetData } from "../state/projectSlice";
import { useAppDispatch } from "../state/store";
import { useOpenProject } from "../state/useOpenProject";

/** A project's page; its graph, timeline and commit actions come with the page itself. */
export function ProjectPageView() {
  const { projectId } = useParams();
  const dispatch = useAppDispatch();
  useOpenProject(projectId);
  useEffect(
    () => () => {
      dispatch(resetData());
      dispatch(updateSelectecdCommits({}));
    },
    [dispatch],
  );
  return <div className="view project-page-view" />;
}
