import { useEffect, useMemo, useState } from "react";
import { useSearchParams } from "react-router";
import { currentWindowLabel } from "../shell/bridge";
import { closeWindow } from "../shell/windows";
import { selectCommits, selectCurrentProject, setCurrentProject } from "../state/projectSlice";
import { useAppDispatch, useAppSelector } from "../state/store";
import { compareCommits, type FileRow } from "./compareCommits";
import { CompareHeader } from "./CompareHeader";
import { CompareTable } from "./CompareTable";
import { CHANGE_STATUSES, countByStatus, exchangedRows, shownRows, type ChangeStatus } from "./shownRows";

/** Runs the comparison whenever the folder or either commit changes; a failure leaves no rows. */
function useComparison(directory: string | undefined, source: string | undefined, target: string | undefined) {
  const [rows, setRows] = useState<FileRow[]>([]);
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    if (!directory || !source || !target) return;
    let current = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the loading flag belongs to the request this effect starts
    setLoading(true);
    compareCommits(directory, source, target)
      .then((answer) => current && setRows(answer))
      .catch((error) => {
        console.error("compareCommits failed", error);
        if (current) setRows([]);
      })
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [directory, source, target]);
  return { rows, loading };
}

function useEscapeCloses() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const label = currentWindowLabel();
      if (label) closeWindow(label).catch((error) => console.error("closing the comparison failed", error));
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);
}

/** Lists file by file what differs between two commits of a project. */
export function CompareWindow() {
  const [params] = useSearchParams();
  const projectId = params.get("project_id");
  const dispatch = useAppDispatch();
  useEffect(() => {
    void dispatch(setCurrentProject(projectId));
  }, [dispatch, projectId]);
  useEscapeCloses();

  const project = useAppSelector(selectCurrentProject);
  const commits = useAppSelector(selectCommits);
  const source = commits.find((commit) => commit.hash === params.get("source"));
  const target = commits.find((commit) => commit.hash === params.get("target"));
  const { rows, loading } = useComparison(project?.location, source?.hash, target?.hash);

  const [visible, setVisible] = useState<ReadonlySet<ChangeStatus>>(() => new Set(CHANGE_STATUSES));
  const [exchanged, setExchanged] = useState(false);
  const toldRows = useMemo(() => exchangedRows(rows, exchanged), [rows, exchanged]);
  const counts = useMemo(() => countByStatus(toldRows), [toldRows]);
  const shown = useMemo(() => shownRows(toldRows, visible), [toldRows, visible]);
  const toggleStatus = (status: ChangeStatus, ticked: boolean) =>
    setVisible((before) => {
      const after = new Set(before);
      if (ticked) after.add(status);
      else after.delete(status);
      return after;
    });

  const sourceMessage = source?.message ?? "";
  const targetMessage = target?.message ?? "";
  return (
    <div className="view compare-window">
      <CompareHeader
        sourceMessage={sourceMessage}
        targetMessage={targetMessage}
        counts={counts}
        visible={visible}
        onToggleStatus={toggleStatus}
        exchanged={exchanged}
        onExchange={() => setExchanged((on) => !on)}
        loading={loading}
      />
      <CompareTable rows={shown} sourceMessage={sourceMessage} targetMessage={targetMessage} />
    </div>
  );
}
