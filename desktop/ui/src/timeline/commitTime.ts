/** A commit's time as the person's locale writes a date with its time of day, in local time. */
export function formatCommitTime(time: string, language: string): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return time;
  return date.toLocaleString(language);
}
