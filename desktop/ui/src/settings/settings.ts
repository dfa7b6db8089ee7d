import { ENDPOINTS } from "../config";
import { AppEvent, emitToAll } from "../shell/events";
import { openKeyValueStore } from "../shell/keyValueStore";
import { resourceExists } from "../shell/paths";
import { defaultShortcuts, mergeShortcuts, sameShortcuts, type ShortcutName } from "./shortcuts";

/** The settings file in the application data folder. */
export const SETTINGS_FILE = ".settings.dat";

export type ClosingMethod = "to_mini" | "exits_app";
export type AppType = "China" | "Global";
export type Language = "zh-CN" | "en-US";

export interface SettingValues {
  closing_method: ClosingMethod;
  shortcuts: Record<string, string>;
  app_type: AppType;
  endpoint: Record<AppType, string>;
  language: Language;
  ignored_file_types: string[];
}

export type SettingKey = keyof SettingValues;

/** The Chinese edition ships this resource file; its presence picks the edition's defaults. */
const CHINESE_EDITION_MARKER = "resources/zh-CN.json";

async function isChineseEdition(): Promise<boolean> {
  return resourceExists(CHINESE_EDITION_MARKER);
}

async function defaultOf<K extends SettingKey>(key: K): Promise<SettingValues[K] | undefined> {
  const defaults: { [P in SettingKey]: () => Promise<SettingValues[P] | undefined> } = {
    closing_method: async () => undefined,
    shortcuts: async () => defaultShortcuts(),
    app_type: async () => ((await isChineseEdition()) ? "China" : "Global"),
    endpoint: async () => ({ ...ENDPOINTS }),
    language: async () => ((await isChineseEdition()) ? "zh-CN" : "en-US"),
    ignored_file_types: async () => undefined,
  };
  return defaults[key]();
}

// Every access opens the file anew: another window may have written it since.
function settingsStore() {
  return openKeyValueStore(SETTINGS_FILE);
}

/**
 * The stored value when it is truthy; otherwise the key's default, which is
 * stored first when there is one, so every default is written at its first read.
 */
export async function getSetting<K extends SettingKey>(key: K): Promise<SettingValues[K] | undefined> {
  const stored = await settingsStore().get(key);
  if (stored) return stored as SettingValues[K];
  const fallback = await defaultOf(key);
  if (fallback) await setSetting(key, fallback);
  return fallback;
}

/** Stores and saves the value, then tells every window that the settings changed. */
export async function setSetting<K extends SettingKey>(key: K, value: SettingValues[K]): Promise<SettingValues[K]> {
  const store = settingsStore();
  await store.set(key, value);
  await store.save();
  await emitToAll(AppEvent.settingsUpdated, {});
  return value;
}

export async function setShortcut(name: ShortcutName, accelerator: string): Promise<Record<string, string>> {
  const shortcuts = (await getSetting("shortcuts")) ?? {};
  return setSetting("shortcuts", { ...shortcuts, [name]: accelerator });
}

/**
 * The stored shortcuts laid over this system's defaults. Written back only
 * when the merge differs from what is stored, so an unchanged file is not
 * rewritten and no window is told of a change.
 */
export async function initShortcuts(): Promise<Record<string, string>> {
  const stored = await settingsStore().get("shortcuts");
  const merged = mergeShortcuts(stored, defaultShortcuts());
  if (!sameShortcuts(stored, merged)) await setSetting("shortcuts", merged);
  return merged;
}

/** The web address of the edition chosen by "app_type". */
export async function getEndpoint(): Promise<string | undefined> {
  const endpoint = await getSetting("endpoint");
  const appType = await getSetting("app_type");
  return appType ? endpoint?.[appType] : undefined;
}
