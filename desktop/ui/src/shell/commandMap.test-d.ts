/**
 * Compile-time checks of the command map, run by `tsc --noEmit`: each
 * `@ts-expect-error` line must fail to compile, so a map that stops catching
 * one of these mistakes fails the type check. Nothing here runs.
 */
import { expectTypeOf } from "vitest";
import type { Project } from "../records/records";
import { invokeCommand } from "./commands";

export function mistakesThatDoNotCompile() {
  // @ts-expect-error: no such command
  void invokeCommand("get_project_list");
  // @ts-expect-error: a required argument is missing
  void invokeCommand("get_project", {});
  // @ts-expect-error: an argument of the wrong type
  void invokeCommand("cleanup_log_files", { days: "7" });
  // @ts-expect-error: an argument the command does not take
  void invokeCommand("open", { path: "/p", recursive: true });
  // @ts-expect-error: a command with arguments called without them
  void invokeCommand("commit");
  // @ts-expect-error: a command without arguments given some
  void invokeCommand("quit_app", { code: 0 });
}

export async function answersCarryTheirTypes() {
  expectTypeOf(await invokeCommand("get_project", { id: "p" })).toEqualTypeOf<Project>();
  expectTypeOf(await invokeCommand("need_commit", { directory: "/p" })).toEqualTypeOf<
    [boolean, Record<string, "Added" | "Deleted" | "Modified" | "Unchanged">]
  >();
  expectTypeOf(await invokeCommand("get_lock_status", { directory: "/p" })).toEqualTypeOf<boolean>();
  // @ts-expect-error: the list of projects may be null
  expectTypeOf(await invokeCommand("get_projects")).toEqualTypeOf<Project[]>();
  // Optional arguments may be passed as undefined; the bridge leaves them out.
  void invokeCommand("switch_to_mini_mode", { expanded: false, projectId: undefined });
}
