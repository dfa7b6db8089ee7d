const formatters = new Map<string, Intl.DateTimeFormat>();

// The date and time fields that toLocaleString shows by default.
const DATE_AND_TIME: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
};

/**
 * A commit's time as the person's locale writes a date with its time of day,
 * in local time. One formatter per language: rows are drawn at every scroll.
 */
export function formatCommitTime(time: string, language: string): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return time;
  let formatter = formatters.get(language);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(language, DATE_AND_TIME);
    formatters.set(language, formatter);
  }
  return formatter.format(date);
}
