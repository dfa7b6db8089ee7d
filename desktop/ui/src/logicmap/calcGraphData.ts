import { stratify, tree } from "d3-hierarchy";

/**
 * The logic map's layout: a tidy tree growing from the first commit at the
 * left, one level per 240 pixels, siblings 110 pixels apart, in drawing
 * pixels. Pure: the view calls it only when its data or its height change.
 */

export const BOX_WIDTH = 176;
export const BOX_HEIGHT = 72;
/** Distance between the tops of neighbouring lines of history. */
export const NODE_BREADTH = 110;
/** Distance between the left edges of a box and its children. */
export const NODE_DEPTH = 240;
export const HORIZONTAL_MARGIN = 100;

export interface GraphRecord {
  hash: string;
  parents: string[];
}

export interface GraphNode<T extends GraphRecord> {
  data: T;
  /** Left edge of the box. */
  depth: number;
  /** Top edge of the box; the root lies at 0, newer lines above it (negative). */
  breadth: number;
  children: GraphNode<T>[];
  parent: GraphNode<T> | null;
}

export interface GraphLink<T extends GraphRecord> {
  source: GraphNode<T>;
  target: GraphNode<T>;
}

export interface GraphData<T extends GraphRecord> {
  viewBox: { left: number; top: number; width: number; height: number };
  width: number;
  height: number;
  links: GraphLink<T>[];
  boxWidth: number;
  boxHeight: number;
  nodes: GraphNode<T>[];
}

const firstParent = (record: GraphRecord): string | undefined => record.parents[0] || undefined;

/**
 * Lays out records that form one tree by their first parents; children keep
 * the records' order, so with the newest first newer lines lie above older
 * ones. Throws when the records are no single tree (no root, two roots, a
 * missing parent, a repeated hash).
 */
export function calcGraphData<T extends GraphRecord>(data: readonly T[], minHeight: number): GraphData<T> {
  const root = stratify<T>()
    .id((record) => record.hash)
    .parentId(firstParent)([...data]);
  const laidOut = tree<T>()
    .nodeSize([NODE_BREADTH, NODE_DEPTH])
    .separation(() => 1)(root);

  const byHierarchyNode = new Map<unknown, GraphNode<T>>();
  const nodes: GraphNode<T>[] = [];
  let widestBreadth = 0;
  laidOut.each((node) => {
    const graphNode: GraphNode<T> = {
      data: node.data,
      depth: node.y,
      breadth: node.x,
      children: [],
      parent: node.parent ? byHierarchyNode.get(node.parent)! : null,
    };
    graphNode.parent?.children.push(graphNode);
    byHierarchyNode.set(node, graphNode);
    nodes.push(graphNode);
    widestBreadth = Math.max(widestBreadth, Math.abs(node.x));
  });
  const links = nodes.filter((node) => node.parent).map((node) => ({ source: node.parent!, target: node }));

  const height = Math.max(2 * widestBreadth + 2 * NODE_BREADTH, minHeight);
  const levels = laidOut.height + 1;
  const width = NODE_DEPTH * levels + 2 * HORIZONTAL_MARGIN - (NODE_DEPTH - BOX_WIDTH);
  return {
    viewBox: { left: -HORIZONTAL_MARGIN, top: -height / 2 + BOX_HEIGHT / 2, width, height },
    width,
    height,
    links,
    boxWidth: BOX_WIDTH,
    boxHeight: BOX_HEIGHT,
    nodes,
  };
}

/**
 * The next layout: that of the new records, or, when they are no single tree,
 * the previous one (the failure goes to the console).
 */
export function nextGraphData<T extends GraphRecord>(previous: GraphData<T> | null, data: readonly T[], minHeight: number): GraphData<T> | null {
  console.log("calcGraphData origin data", data);
  try {
    const result = calcGraphData(data, minHeight);
    console.log("calcGraphData result", result);
    return result;
  } catch (error) {
    console.error("calcGraphData failed", error);
    return previous;
  }
}
