import { useState } from "react";
import { LocalKey } from "../storage/webStorage";

/** The "rename the folder too" box, shared by the create and rename dialogs through local storage. */
export function useSyncFolderName(): [boolean, (value: boolean) => void] {
  const [value, setValue] = useState(() => localStorage.getItem(LocalKey.synchronizingChangesOnRenameProject) === "true");
  const change = (next: boolean) => {
    localStorage.setItem(LocalKey.synchronizingChangesOnRenameProject, String(next));
    setValue(next);
  };
  return [value, change];
}
