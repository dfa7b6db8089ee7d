import type { GraphData, GraphLink, GraphNode, GraphRecord } from "./calcGraphData";

/** A rectangle in drawing pixels (the view box's coordinates). */
export interface DrawingRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Extra drawing kept around the visible part, so that a quick scroll shows no gap. */
export const OVERSCAN = 600;

/**
 * The part of the drawing the container shows, from its scroll position and
 * size at a scale, widened by the overscan.
 */
export function visibleRect(
  view: { scrollLeft: number; scrollTop: number; clientWidth: number; clientHeight: number },
  offset: { left: number; top: number },
  scale: number,
  viewBox: { left: number; top: number },
): DrawingRect {
  const left = (view.scrollLeft - offset.left) / scale + viewBox.left - OVERSCAN;
  const top = (view.scrollTop - offset.top) / scale + viewBox.top - OVERSCAN;
  return {
    left,
    top,
    right: left + view.clientWidth / scale + 2 * OVERSCAN,
    bottom: top + view.clientHeight / scale + 2 * OVERSCAN,
  };
}

function boxMeets<T extends GraphRecord>(node: GraphNode<T>, rect: DrawingRect, graph: GraphData<T>): boolean {
  return (
    node.depth + graph.boxWidth >= rect.left && node.depth <= rect.right && node.breadth + graph.boxHeight >= rect.top && node.breadth <= rect.bottom
  );
}

/**
 * The boxes and links to draw: those that meet the rectangle, and every box
 * in `always` (the next commit's box holds the commit controls that the
 * global shortcut reaches). A long history draws a screenful, not thousands.
 */
export function visibleParts<T extends GraphRecord>(graph: GraphData<T>, rect: DrawingRect, always: (node: GraphNode<T>) => boolean) {
  const nodes = graph.nodes.filter((node) => always(node) || boxMeets(node, rect, graph));
  const links: GraphLink<T>[] = graph.links.filter((link) => {
    const left = link.source.depth + graph.boxWidth;
    const right = link.target.depth;
    const top = Math.min(link.source.breadth, link.target.breadth);
    const bottom = Math.max(link.source.breadth, link.target.breadth) + graph.boxHeight;
    return right >= rect.left && left <= rect.right && bottom >= rect.top && top <= rect.bottom;
  });
  return { nodes, links };
}
