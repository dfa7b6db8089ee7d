import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../test/fakeShell";
import { project } from "../test/records";
import { detectedProject, useActiveFolder } from "./detectProject";

const drawings = project("drawings", { location: "/work/ab" });
const drawingsRenamed = project("drawings", { location: "/work/ab", name: "renamed" });
const office = project("office", { location: "/work/office" });
const nested = project("nested", { location: "/work/office/2024" });
const list = [drawings, office, nested];

describe("detectedProject", () => {
  const cases: {
    name: string;
    folder: string;
    absolute?: boolean;
    current?: typeof drawings | null;
    forced?: string | null;
    projects?: (typeof drawings)[];
    expected: typeof drawings | null;
  }[] = [
    { name: "the folder itself", folder: "/work/office", expected: office },
    { name: "a subfolder selects its project", folder: "/work/office/plans/2023", expected: office },
    { name: "a folder that merely begins with a location as text", folder: "/work/abc/x", expected: drawings },
    { name: "the first in list order wins over a closer project", folder: "/work/office/2024/q1", expected: office },
    { name: "list order decides, not nesting", folder: "/work/office/2024/q1", projects: [nested, office], expected: nested },
    { name: "a relative folder matches only by equality", folder: "/work/office/plans", absolute: false, expected: null },
    { name: "a relative folder equal to a location", folder: "/work/office", absolute: false, expected: office },
    { name: "an unlinked folder detects nothing", folder: "/home/me/letters", current: office, expected: null },
    { name: "an empty folder keeps the last project", folder: "", current: office, expected: office },
    { name: "an empty folder before any detection", folder: "", expected: null },
    { name: "a forced id wins over the folder", folder: "/work/office", forced: "drawings", expected: drawings },
    { name: "a forced id wins over an empty folder", folder: "", current: office, forced: "nested", expected: nested },
    { name: "a forced id not in the list is passed over", folder: "/work/office", forced: "gone", expected: office },
  ];
  it.each(cases)("$name", ({ folder, absolute = true, current = null, forced = null, projects = list, expected }) => {
    expect(detectedProject(projects, folder, absolute, current, forced)).toEqual(expected);
  });

  it("keeps the current record when the match has its id, so the view is not told of a change", () => {
    const reloaded = [drawingsRenamed, office];
    expect(detectedProject(reloaded, "/work/ab/x", true, drawings, null)).toBe(drawings);
    expect(detectedProject(reloaded, "/work/ab/x", true, office, null)).toBe(drawingsRenamed);
  });
});

describe("useActiveFolder", () => {
  afterEach(() => vi.useRealTimers());

  it("asks again 1 s after each answer, however long the answer took", async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ platform: "linux", label: "mini" });
    const answers = ["/work/office", "", "/work/ab"];
    let asked = 0;
    let release: (() => void) | undefined;
    shell.on("get_active_folder", () => {
      const answer = answers[Math.min(asked++, answers.length - 1)];
      // The second answer takes 5 s: the next question waits for it.
      if (asked === 2) return new Promise((resolve) => (release = () => resolve(answer)));
      return answer;
    });
    shell.on("plugin:path|dirname", (args) => String(args.path).replace(/\/[^/]*$/, ""));
    shell.on("plugin:path|basename", (args) => String(args.path).replace(/^.*\//, ""));
    shell.on("plugin:path|join", (args) => (args.paths as string[]).join("/"));
    const { result } = renderHook(() => useActiveFolder());
    expect(result.current).toBeUndefined();
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(result.current).toBe("/work/office");
    expect(asked).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(asked).toBe(2);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(asked).toBe(2);
    release!();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current).toBe("");
    await act(() => vi.advanceTimersByTimeAsync(990));
    expect(asked).toBe(2);
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(asked).toBe(3);
    expect(result.current).toBe("/work/ab");
    shell.uninstall();
  });
});
