import { describe, expect, it, vi } from "vitest";
import { commit } from "../test/records";
import { calcGraphData, nextGraphData, type GraphData, type GraphRecord } from "./calcGraphData";
import { ancestorsOf, graphRecords, PLACEHOLDER_HASH } from "./graphRecords";

const record = (hash: string, parent?: string): GraphRecord => ({ hash, parents: parent === undefined ? [] : [parent] });
const positions = (graph: GraphData<GraphRecord>) => Object.fromEntries(graph.nodes.map((node) => [node.data.hash, [node.depth, node.breadth]]));
const linkPairs = (graph: GraphData<GraphRecord>) => graph.links.map((link) => `${link.source.data.hash}>${link.target.data.hash}`);

describe("calcGraphData", () => {
  it.each([
    {
      name: "one box: the placeholder of a new project",
      data: [record("-1", "")],
      positions: { "-1": [0, 0] },
      links: [],
      size: [376, 400],
    },
    {
      name: "three in a line",
      data: [record("-1", "b"), record("b", "a"), record("a")],
      positions: { a: [0, 0], b: [240, 0], "-1": [480, 0] },
      links: ["a>b", "b>-1"],
      size: [856, 400],
    },
    {
      // root ─ a ─ new (newest first, so above)
      //          └ old
      name: "a branch: the newer line above the older one",
      data: [record("-1", "new"), record("new", "a"), record("old", "a"), record("a", "root"), record("root")],
      positions: { root: [0, 0], a: [240, 0], new: [480, -55], old: [480, 55], "-1": [720, -55] },
      links: ["root>a", "a>new", "a>old", "new>-1"],
      size: [1096, 400],
    },
  ])("$name", ({ data, positions: expected, links, size }) => {
    const graph = calcGraphData(data, 400);
    expect(positions(graph)).toEqual(expected);
    expect(linkPairs(graph)).toEqual(links);
    expect([graph.width, graph.height]).toEqual(size);
    expect(graph.viewBox).toEqual({ left: -100, top: -200 + 36, width: size[0], height: size[1] });
    expect([graph.boxWidth, graph.boxHeight]).toEqual([176, 72]);
  });

  it("grows taller than the minimum when the lines of history need it", () => {
    const fan = [record("root"), ...Array.from({ length: 9 }, (_, i) => record(`c${i}`, "root"))];
    const graph = calcGraphData(fan, 100);
    // Nine children 110 apart: the outermost at ±440.
    expect(graph.height).toBe(2 * 440 + 2 * 110);
    expect(graph.viewBox.top).toBe(-graph.height / 2 + 36);
  });

  it.each([
    ["two roots", [record("a"), record("b")]],
    ["a parent that is not there", [record("-1", "gone"), record("a")]],
    ["a hash twice", [record("a"), record("a")]],
  ])("with %s keeps the previous layout", (_, data) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    const previous = calcGraphData([record("a")], 0);
    expect(nextGraphData(previous, data, 0)).toBe(previous);
    expect(console.error).toHaveBeenCalled();
  });

  it("lays out 2,000 commits with branches quickly", () => {
    const data: GraphRecord[] = [record("c0")];
    for (let i = 1; i < 2000; i++) data.push(record(`c${i}`, `c${i % 50 === 0 ? i - 10 : i - 1}`));
    const started = performance.now();
    const graph = calcGraphData(data.reverse(), 0);
    expect(graph.nodes).toHaveLength(2000);
    // About 10 ms; a layout that grows faster than the history shows here.
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe("graphRecords", () => {
  const now = new Date("2024-05-02T00:00:00Z");
  const older = commit("a", { time: "2024-05-01T09:00:00Z" });
  const newer = commit("b", { time: "2024-05-01T11:00:00Z", parents: ["a"] });

  it("puts the placeholder below the active commit, then the commits newest first", () => {
    const records = graphRecords(
      [
        { ...older, mark: null },
        { ...newer, mark: null },
      ],
      "a",
      now,
    );
    expect(records.map((r) => [r.hash, r.parents])).toEqual([
      [PLACEHOLDER_HASH, ["a"]],
      ["b", ["a"]],
      ["a", []],
    ]);
  });

  it("without an active commit holds the placeholder alone", () => {
    expect(graphRecords([{ ...older, mark: null }], "", now).map((r) => r.hash)).toEqual([PLACEHOLDER_HASH]);
  });

  it("finds the way back to the first commit", () => {
    const history = [record("c", "b"), record("b", "a"), record("x", "a"), record("a")];
    expect([...ancestorsOf("c", history)]).toEqual(["b", "a"]);
    expect([...ancestorsOf("a", history)]).toEqual([]);
  });
});
