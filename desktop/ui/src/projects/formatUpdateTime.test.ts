import { createInstance, type TFunction } from "i18next";
import { beforeAll, describe, expect, it } from "vitest";
import enUS from "../../public/locales/en-US/translation.json";
import zhCN from "../../public/locales/zh-CN/translation.json";
import { LOOKUP_OPTIONS } from "../i18n/i18n";
import { formatUpdateTime } from "./formatUpdateTime";

const seconds = (date: Date) => date.getTime() / 1000;
// Local times, so the table reads the same in every time zone.
const NOW = new Date(2024, 4, 2, 0, 10);
const at = (day: number, hours: number, minutes: number, secondsPart = 0) => seconds(new Date(2024, 4, day, hours, minutes, secondsPart));

let texts: Record<string, TFunction>;

beforeAll(async () => {
  texts = {};
  for (const [language, resource] of [
    ["en-US", enUS],
    ["zh-CN", zhCN],
  ] as const) {
    const i18n = createInstance();
    await i18n.init({ ...LOOKUP_OPTIONS, lng: language, resources: { [language]: { translation: resource } } });
    texts[language] = i18n.t;
  }
});

describe("formatUpdateTime", () => {
  it.each([
    ["en-US", null, ""],
    ["en-US", at(2, 0, 5), "Today 00:05"],
    ["en-US", at(1, 23, 50), "Yesterday 23:50"],
    // Just inside the last 24 hours, and exactly 24 hours ago.
    ["en-US", at(1, 0, 10, 1), "Yesterday 00:10"],
    ["en-US", at(1, 0, 10), "2024-05-01 00:10"],
    ["en-US", at(1, 0, 9), "2024-05-01 00:09"],
    ["en-US", seconds(new Date(2023, 11, 31, 9, 3)), "2023-12-31 09:03"],
    ["zh-CN", at(2, 0, 0), "今天 00:00"],
    ["zh-CN", at(1, 12, 0), "昨天 12:00"],
    ["zh-CN", at(1, 0, 10), "2024-05-01 00:10"],
  ])("%s: %s", (language, lastModified, text) => {
    expect(formatUpdateTime(lastModified, texts[language], NOW)).toBe(text);
  });
});
