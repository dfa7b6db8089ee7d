import { linkHorizontal } from "d3-shape";
import { memo } from "react";
import type { GraphData, GraphLink, GraphRecord } from "./calcGraphData";
import { isPlaceholder } from "./graphRecords";
import type { DrawingRect } from "./visibleNodes";

type Point = [number, number];
const curve = linkHorizontal<{ source: Point; target: Point }, Point>();

interface GraphLinksProps<T extends GraphRecord> {
  graph: GraphData<T>;
  links: GraphLink<T>[];
  /** The part of the drawing to cover, in drawing pixels: a long history's whole width would make one huge layer. */
  area: DrawingRect;
  isHighlighted: (link: GraphLink<T>) => boolean;
}

/** The links of the map as smooth horizontal curves from a parent's right edge to its child's left edge. */
function GraphLinksOf<T extends GraphRecord>({ graph, links, area, isHighlighted }: GraphLinksProps<T>) {
  const middle = graph.boxHeight / 2;
  const width = area.right - area.left;
  const height = area.bottom - area.top;
  return (
    <svg
      className="graph-links"
      style={{ left: area.left - graph.viewBox.left, top: area.top - graph.viewBox.top }}
      width={width}
      height={height}
      viewBox={`${area.left} ${area.top} ${width} ${height}`}
    >
      {links.map((link) => {
        const highlighted = isHighlighted(link);
        const d = curve({
          source: [link.source.depth + graph.boxWidth, link.source.breadth + middle],
          target: [link.target.depth, link.target.breadth + middle],
        });
        return (
          <path
            key={link.target.data.hash}
            className={highlighted ? "graph-link highlighted" : "graph-link"}
            d={d ?? ""}
            fill="none"
            stroke={highlighted ? "#2563eb" : "#5E687E"}
            strokeWidth={highlighted ? 3 : 2}
            strokeDasharray={isPlaceholder(link.target.data) ? "5 5" : undefined}
          />
        );
      })}
    </svg>
  );
}

export const GraphLinks = memo(GraphLinksOf) as typeof GraphLinksOf;
