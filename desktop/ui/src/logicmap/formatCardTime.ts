const two = (value: number) => String(value).padStart(2, "0");

/** A commit time as the cards show it: local year-month-day hours:minutes. */
export function formatCardTime(time: string): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return "";
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}
