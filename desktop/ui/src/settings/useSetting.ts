import { useEffect, useState } from "react";
import { AppEvent, listenEvent } from "../shell/events";
import { getSetting, type SettingKey, type SettingValues } from "./settings";

/**
 * A setting as a view shows it: read when the view is first shown and again
 * whenever any window announces a settings change. Undefined until read.
 */
export function useSetting<K extends SettingKey>(key: K): SettingValues[K] | undefined {
  const [value, setValue] = useState<SettingValues[K] | undefined>(undefined);
  useEffect(() => {
    let live = true;
    const read = () => {
      getSetting(key).then(
        (current) => live && setValue(current),
        (error) => console.error(`reading setting ${key} failed`, error),
      );
    };
    read();
    const stop = listenEvent(AppEvent.settingsUpdated, read);
    return () => {
      live = false;
      stop();
    };
  }, [key]);
  return value;
}
