/** Records as the native commands answer them. */

export interface Project {
  id: string;
  /** Whole seconds since 1970, or null when the folder has never been changed. */
  last_modified: number | null;
  location: string;
  name: string;
  location_existing: boolean;
  description: string;
}

export interface Mark {
  name: string;
  color: string;
}

export interface Commit {
  author: string;
  hash: string;
  message: string;
  parents: string[];
  /** RFC 3339 UTC text. */
  time: string;
  tree: string;
}

/** A commit as the views hold it: with its colour mark, or null without one. */
export interface MarkedCommit extends Commit {
  mark: Mark | null;
}

export type DiffStatus = "Added" | "Deleted" | "Modified" | "Unchanged";

/** Facts about the stored object of one side of a compared path. */
export interface DiffMeta {
  is_dir: boolean;
  /** RFC 3339 UTC text. */
  mtime: string;
  object_path: string;
  size: number;
}

/** The answer of "diff_commits": path to [status, source side, target side]. */
export type DiffAnswer = Record<string, [DiffStatus, DiffMeta | null, DiffMeta | null]>;
