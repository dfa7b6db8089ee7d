const pad = (value: number) => String(value).padStart(2, "0");

/** A commit's time in local time, as year-month-day hours:minutes. */
export function formatCardTime(time: string): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return "";
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
