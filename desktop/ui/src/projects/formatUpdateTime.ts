import type { TFunction } from "i18next";

const DAY_MS = 24 * 60 * 60 * 1000;

const twoDigits = (value: number) => String(value).padStart(2, "0");

/**
 * A project's change time for the list: within the last 24 hours the day
 * word and the local time ("Today 09:05"), else the local date and time
 * ("2024-05-01 18:30"); empty for a project never changed.
 */
export function formatUpdateTime(lastModified: number | null, t: TFunction, now: Date = new Date()): string {
  if (lastModified === null) return "";
  const time = new Date(lastModified * 1000);
  const clock = `${twoDigits(time.getHours())}:${twoDigits(time.getMinutes())}`;
  if (time.getTime() > now.getTime() - DAY_MS) {
    const sameDay = time.toDateString() === now.toDateString();
    return `${t(sameDay ? "Today" : "Yesterday")} ${clock}`;
  }
  return `${time.getFullYear()}-${twoDigits(time.getMonth() + 1)}-${twoDigits(time.getDate())} ${clock}`;
}
