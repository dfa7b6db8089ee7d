import { useEffect } from "react";
import { useStore } from "react-redux";
import { AppEvent, listenEvent } from "../shell/events";
import { updateProjects } from "../state/projectListSlice";
import type { RootState } from "../state/store";
import { useAppDispatch } from "../state/store";

/** The project list's place in the main window; rows and dialogs come with the list itself. */
export function ProjectListView() {
  const dispatch = useAppDispatch();
  const store = useStore<RootState>();
  useEffect(() => {
    const reload = () => void dispatch(updateProjects(store.getState().projectList.sortInfo));
    reload();
    return listenEvent(AppEvent.refreshProjects, reload);
  }, [dispatch, store]);
  return <div className="view project-list-view" />;
}
