import { useCallback, useEffect } from "react";
import { selectCurrentProject, setActiveCommit, setCurrentProject, setCurrentProjectCommits } from "./projectSlice";
import { useAppDispatch, useAppSelector } from "./store";

/**
 * Keeps the window's open project in step with an id: asks for it whenever
 * the id changes, and offers reloads of its commits and active commit.
 */
export function useOpenProject(projectId: string | undefined) {
  const dispatch = useAppDispatch();
  const project = useAppSelector(selectCurrentProject);

  useEffect(() => {
    void dispatch(setCurrentProject(projectId));
  }, [dispatch, projectId]);

  const refreshCommits = useCallback(() => {
    if (project) void dispatch(setCurrentProjectCommits(project));
  }, [dispatch, project]);

  const refreshActiveCommit = useCallback(() => {
    if (project) void dispatch(setActiveCommit(project));
  }, [dispatch, project]);

  return { project, refreshCommits, refreshActiveCommit };
}
