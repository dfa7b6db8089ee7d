import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { childrenCounts } from "../commits/commitRules";
import { preloadGuide } from "../commits/guideAnimation";
import { useCommitSelection } from "../commits/useCommitSelection";
import { ViewSwitchButton } from "../commits/ViewSwitchButton";
import { useProjectPage } from "../project/projectPageContext";
import type { MarkedCommit } from "../records/records";
import { AppEvent, listenEvent } from "../shell/events";
import { useAppSelector } from "../state/store";
import { nextGraphData, type GraphData, type GraphLink, type GraphNode } from "./calcGraphData";
import { CommitCard } from "./CommitCard";
import { CreateBox } from "./CreateBox";
import { GraphLinks } from "./GraphLinks";
import { ancestorsOf, graphRecords, isPlaceholder, PLACEHOLDER_HASH } from "./graphRecords";
import { useGraphGestures } from "./useGraphGestures";
import { useMinHeight } from "./useMinHeight";
import { visibleParts, visibleRect } from "./visibleNodes";
import { selectActiveCommit, selectCommits } from "../state/projectSlice";
import { selectSelectedCommits } from "../state/commitsTableSlice";

export const GRAPH_CONTAINER_ID = "relationship-graph-container";

type Graph = GraphData<MarkedCommit>;

interface Viewport {
  scrollLeft: number;
  scrollTop: number;
  clientWidth: number;
  clientHeight: number;
}

/** The container's scroll position and size, read at most once a frame. */
function useViewport(container: React.RefObject<HTMLElement | null>): [Viewport, () => void, () => void] {
  const [viewport, setViewport] = useState<Viewport>({ scrollLeft: 0, scrollTop: 0, clientWidth: 0, clientHeight: 0 });
  const frame = useRef<number | null>(null);
  // eslint-disable-next-line react-hooks/preserve-manual-memoization -- the page is not built with the React compiler; the callback must stay stable for the scroll listener
  const readNow = useCallback(() => {
    const element = container.current;
    if (!element) return;
    setViewport({
      scrollLeft: element.scrollLeft,
      scrollTop: element.scrollTop,
      clientWidth: element.clientWidth,
      clientHeight: element.clientHeight,
    });
  }, [container]);
  const read = useCallback(() => {
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      readNow();
    });
  }, [readNow]);
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    read();
    element.addEventListener("scroll", read, { passive: true });
    window.addEventListener("resize", read);
    return () => {
      element.removeEventListener("scroll", read);
      window.removeEventListener("resize", read);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    };
  }, [container, read]);
  return [viewport, read, readNow];
}

/**
 * The commits as a left-to-right tree of boxes, from the first commit to the
 * next commit's dashed box. The layout is computed when the commits or the
 * container's height change, never while drawing; only the boxes in view are
 * drawn, so a long history scrolls and zooms at the cost of one screenful.
 */
export function LogicMapView() {
  const { folder, needCommit } = useProjectPage();
  const commits = useAppSelector(selectCommits);
  const activeCommit = useAppSelector(selectActiveCommit);
  const selected = useAppSelector(selectSelectedCommits);
  const { selectCommit, clearSelection } = useCommitSelection();
  const container = useRef<HTMLDivElement>(null);
  const minHeight = useMinHeight(container);
  const { scale, dragging } = useGraphGestures(container);
  const [viewport, , readViewportNow] = useViewport(container);

  const records = useMemo(() => graphRecords(commits, activeCommit), [commits, activeCommit]);
  // Laid out again only when the records or the height change; a failure keeps the last layout.
  const lastGraph = useRef<Graph | null>(null);
  // eslint-disable-next-line react-hooks/refs -- the last layout is carried into the next one so a failed layout keeps it
  const graph = useMemo(() => (lastGraph.current = nextGraphData(lastGraph.current, records, minHeight)), [records, minHeight]);
  useEffect(() => preloadGuide("logicMap"), []);

  const counts = useMemo(() => childrenCounts(commits), [commits]);
  const firstSelected = selected[0]?.hash;
  const selectedHashes = useMemo(() => new Set(selected.map((commit) => commit.hash)), [selected]);
  const ancestors = useMemo(() => (firstSelected ? ancestorsOf(firstSelected, commits) : new Set<string>()), [firstSelected, commits]);
  const isHighlighted = useCallback(
    (link: GraphLink<MarkedCommit>) =>
      ancestors.has(link.source.data.hash) && (link.target.data.hash === firstSelected || ancestors.has(link.target.data.hash)),
    [ancestors, firstSelected],
  );

  const scaledWidth = (graph?.width ?? 0) * scale;
  const scaledHeight = (graph?.height ?? 0) * scale;
  // The zoom area centres a drawing smaller than the container.
  const offset = { left: Math.max(0, (viewport.clientWidth - scaledWidth) / 2), top: Math.max(0, (viewport.clientHeight - scaledHeight) / 2) };

  const centreOn = useCallback(
    (node: GraphNode<MarkedCommit>) => {
      const element = container.current;
      if (!element || !graph) return;
      const left = Math.max(0, (element.clientWidth - graph.width * scale) / 2);
      const top = Math.max(0, (element.clientHeight - graph.height * scale) / 2);
      element.scrollLeft = left + (node.depth - graph.viewBox.left + graph.boxWidth / 2) * scale - element.clientWidth / 2;
      element.scrollTop = top + (node.breadth - graph.viewBox.top + graph.boxHeight / 2) * scale - element.clientHeight / 2;
      // Read at once: the centred part is drawn in the same frame, not one frame later.
      readViewportNow();
    },
    [graph, scale, readViewportNow],
  );
  const centreOnHash = useCallback(
    (hash: string) => {
      const node = graph?.nodes.find((candidate) => candidate.data.hash === hash);
      if (node) centreOn(node);
    },
    [graph, centreOn],
  );
  // Stable for the cards, which need not draw again when the scale or the scroll changes.
  const centreOnCreateBox = useRef(() => {});
  useLayoutEffect(() => {
    centreOnCreateBox.current = () => centreOnHash(PLACEHOLDER_HASH);
  });
  const showCreateBox = useCallback(() => centreOnCreateBox.current(), []);

  // Once the commits are there: the selected box, else the active one, in the middle.
  const centred = useRef(false);
  useLayoutEffect(() => {
    if (centred.current || !graph || commits.length === 0) return;
    const target =
      graph.nodes.find((node) => node.data.hash === (firstSelected ?? activeCommit)) ?? graph.nodes.find((node) => node.data.hash === activeCommit);
    if (!target) return;
    centred.current = true;
    centreOn(target);
  }, [graph, commits.length, firstSelected, activeCommit, centreOn]);

  useEffect(() => listenEvent(AppEvent.createCommit, showCreateBox), [showCreateBox]);

  const parts = useMemo(() => {
    if (!graph) return { nodes: [], links: [], rect: { left: 0, top: 0, right: 0, bottom: 0 } };
    const rect = visibleRect(viewport, offset, scale, graph.viewBox);
    return { ...visibleParts(graph, rect, (node) => isPlaceholder(node.data)), rect };
    // The offset follows from the viewport, the scale and the graph.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [graph, viewport, scale]);

  const select = useCallback((commit: MarkedCommit, event: MouseEvent) => selectCommit(commit, event), [selectCommit]);
  return (
    <div className="logic-map">
      <div className="logic-map-toolbar">
        <ViewSwitchButton to="timeline" />
      </div>
      <div
        id={GRAPH_CONTAINER_ID}
        ref={container}
        className={dragging ? "logic-map-container grabbing" : "logic-map-container"}
        onClick={() => clearSelection()}
      >
        {graph && (
          <div className="zoom-area">
            <div className="zoom-frame" style={{ width: scaledWidth, height: scaledHeight }}>
              <div className="zoom-content" style={{ transform: `scale(${scale})` }} data-scale={scale}>
                <GraphLinks graph={graph} links={parts.links} area={parts.rect} isHighlighted={isHighlighted} />
                {parts.nodes.map((node) => (
                  <div
                    key={node.data.hash}
                    className="graph-box"
                    style={{
                      left: node.depth - graph.viewBox.left,
                      top: node.breadth - graph.viewBox.top,
                      width: graph.boxWidth,
                      height: graph.boxHeight,
                    }}
                  >
                    {isPlaceholder(node.data) ? (
                      <CreateBox hasCommits={graph.nodes.length > 1} />
                    ) : (
                      <CommitCard
                        commit={node.data}
                        folder={folder}
                        active={node.data.hash === activeCommit}
                        selected={selectedHashes.has(node.data.hash)}
                        highlighted={ancestors.has(node.data.hash)}
                        childCount={counts.get(node.data.hash) ?? 0}
                        needCommit={needCommit}
                        onSelect={select}
                        onShowCreateBox={showCreateBox}
                      />
                    )}
                  </div>
                ))}
              </div>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
