import { useTranslation } from "react-i18next";
import { showToast } from "../notify/notifications";
import { selectSortInfo, updateProjects } from "../state/projectListSlice";
import { useAppDispatch, useAppStore } from "../state/store";

/** What follows a successful creation from the list or the title bar: the list reloads and says so. */
export function useProjectCreated(): () => void {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const store = useAppStore();
  return () => {
    void dispatch(updateProjects(selectSortInfo(store.getState())));
    showToast({ title: t("Create project successful") });
  };
}
