const twoDigits = (value: number) => String(value).padStart(2, "0");

/** A stored file's time in local time as "2024-05-01 18:30"; "" for a text that is no time. */
export function formatFileTime(time: string): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return "";
  return `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())} ${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}
