import type { RecordsMap } from "../commits/groupChanges";
import type { Commit, DiffAnswer, Mark, Project } from "../records/records";

/**
 * Every command of the application with its named arguments and its JSON
 * answer. A call through `invokeCommand` is checked against this map, so a
 * misspelt name, a missing or mistyped argument, or an answer read as the
 * wrong type fails to compile. Optional arguments may be given as undefined;
 * the bridge leaves them out.
 */
export interface CommandMap {
  initialize_repository: { args: { directory: string; name?: string }; answer: string };
  open_repository: { args: { directory: string }; answer: null };
  /** Whether anything changed since the active commit, and the changed paths. */
  need_commit: { args: { directory: string }; answer: [boolean, RecordsMap] };
  /** Answers the new commit's hash. */
  commit: { args: { directory: string; message: string; author: string }; answer: string };
  delete_commit: { args: { directory: string; commitHash: string }; answer: null };
  edit_commit: { args: { directory: string; commitHash: string; newMessage: string }; answer: null };
  switch_commit: { args: { directory: string; commitHash: string }; answer: null };
  diff_commits: { args: { directory: string; sourceCommit: string; targetCommit: string }; answer: DiffAnswer | null };
  get_commits: { args: { directory: string }; answer: Commit[] | null };
  get_active_commit: { args: { directory: string }; answer: string };
  get_lock_status: { args: { directory: string }; answer: boolean };
  get_commit_mark: { args: { directory: string; commitHash: string }; answer: Mark | null };
  set_commit_mark: { args: { directory: string; commitHash: string; mark: string }; answer: null };
  unset_commit_mark: { args: { directory: string; commitHash: string }; answer: null };
  cleanup_lock_files: { args: { directory: string }; answer: null };
  update_ignore: { args: { directories: string[]; fileTypes: string[] }; answer: null };
  get_projects: { args: Record<string, never>; answer: Project[] | null };
  get_project: { args: { id: string }; answer: Project };
  get_project_covers_folder: { args: Record<string, never>; answer: string };
  delete_project: { args: { id: string }; answer: null };
  /** Answers the name the project was given. */
  rename_project: { args: { id: string; name: string }; answer: string };
  get_log_level: { args: Record<string, never>; answer: string };
  set_log_level: { args: { level: string }; answer: null };
  set_log_dir: { args: { dir: string }; answer: null };
  open_devtool: { args: Record<string, never>; answer: null };
  example_command: { args: Record<string, never>; answer: null };
  switch_to_main_mode: { args: { projectId?: string; setupArgs?: string }; answer: null };
  switch_to_mini_mode: { args: { expanded: boolean; projectId?: string }; answer: null };
  get_active_folder: { args: Record<string, never>; answer: string };
  open: { args: { path: string }; answer: null };
  get_log_dir: { args: Record<string, never>; answer: string };
  cleanup_log_files: { args: { days: number }; answer: null };
  copy_dir: { args: { sourcePath: string; targetPath: string }; answer: null };
  quit_app: { args: Record<string, never>; answer: null };
}

export type CommandName = keyof CommandMap;
export type CommandArgs<C extends CommandName> = CommandMap[C]["args"];
export type CommandAnswer<C extends CommandName> = CommandMap[C]["answer"];

/** The argument list of a call: none for a command without arguments, else its named arguments. */
export type CommandCallArgs<C extends CommandName> = CommandArgs<C> extends Record<string, never> ? [] : [args: CommandArgs<C>];
