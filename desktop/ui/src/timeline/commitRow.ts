import type { MarkedCommit } from "../records/records";

const TEXT_FIELDS = ["tree", "hash", "author", "time", "message"] as const;

/** A commit record that the timeline refuses to draw; the route's error page shows it. */
export class MalformedCommitError extends Error {
  constructor(what: string) {
    super(`Invalid commit record: ${what}`);
    this.name = "MalformedCommitError";
  }
}

function isText(value: unknown): value is string {
  return typeof value === "string";
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Answers the record as a commit row, or throws `MalformedCommitError` when it
 * does not have the commit form: the texts `tree`, `hash`, `author`, `time` and
 * `message`, `parents` a list of texts, and `mark` an object with the texts
 * `name` and `color`, or null. Thrown during drawing, the error reaches the
 * route's error page rather than a half-drawn table.
 */
export function checkedCommitRow(record: unknown): MarkedCommit {
  if (!isRecord(record)) throw new MalformedCommitError("not an object");
  for (const field of TEXT_FIELDS) {
    if (!isText(record[field])) throw new MalformedCommitError(`"${field}" must be a text`);
  }
  const { parents, mark } = record;
  if (!Array.isArray(parents) || !parents.every(isText)) throw new MalformedCommitError(`"parents" must be a list of texts`);
  if (mark !== null && !(isRecord(mark) && isText(mark.name) && isText(mark.color))) {
    throw new MalformedCommitError(`"mark" must be null or an object with the texts "name" and "color"`);
  }
  return record as unknown as MarkedCommit;
}
