import { callNative } from "./bridge";

/**
 * A key-value store file of the shell: one JSON object per file. A relative
 * path is taken inside the application data folder.
 */
export interface KeyValueStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export function openKeyValueStore(path: string): KeyValueStore {
  return {
    get: (key) => callNative("plugin:store|get", { path, key }),
    set: async (key, value) => {
      await callNative("plugin:store|set", { path, key, value });
    },
    save: async () => {
      await callNative("plugin:store|save", { path });
    },
  };
}
