import { useEffect } from "react";
import { AppEvent, listenEvent } from "../shell/events";
import { selectProjects, selectSortInfo, updateProjects } from "../state/projectListSlice";
import { useAppDispatch, useAppSelector, useAppStore } from "../state/store";

/**
 * The window's project list in its stored sort: loaded when empty, reloaded
 * whenever a window announces a change of the projects.
 */
export function useMiniProjects() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const projects = useAppSelector(selectProjects);
  useEffect(() => {
    const reload = () => void dispatch(updateProjects(selectSortInfo(store.getState())));
    if (selectProjects(store.getState()).length === 0) reload();
    return listenEvent(AppEvent.refreshProjects, reload);
  }, [dispatch, store]);
  return projects;
}
