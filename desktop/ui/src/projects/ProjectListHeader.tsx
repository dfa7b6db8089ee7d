import { ArrowDown } from "lucide-react";
import { useTranslation } from "react-i18next";
import { selectSortInfo, updateSortInfo } from "../state/projectListSlice";
import { useAppDispatch, useAppSelector } from "../state/store";
import type { SortKey } from "../storage/webStorage";

/** The column headers; clicking the sorted column turns its order round, the other one sorts by itself. */
export function ProjectListHeader() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { sortKey, sortReverse } = useAppSelector(selectSortInfo);
  const sortBy = (key: SortKey) =>
    void dispatch(updateSortInfo(key === sortKey ? { sortKey, sortReverse: !sortReverse } : { sortKey: key, sortReverse: false }));
  const column = (key: SortKey, label: string, className: string) => (
    <button
      className={`project-list-column ${className}`}
      aria-sort={key === sortKey ? (sortReverse ? "ascending" : "descending") : "none"}
      onClick={() => sortBy(key)}
    >
      {label}
      {key === sortKey && <ArrowDown className={sortReverse ? "sort-arrow reversed" : "sort-arrow"} size={12} />}
    </button>
  );
  return (
    <div className="project-list-header">
      {column("name", t("Project Name"), "name")}
      {column("last_modified", t("Update time"), "time")}
    </div>
  );
}
