import { useEffect } from "react";
import { AppEvent, listenEvent } from "../shell/events";
import { registerShortcuts } from "./registerShortcuts";

/** Registers the global shortcuts now and again whenever the settings ask for it. */
export function useGlobalShortcutOwner(): void {
  useEffect(() => {
    const register = () => {
      registerShortcuts().catch((error) => console.error("registering shortcuts failed", error));
    };
    register();
    return listenEvent(AppEvent.reregisterShortcuts, register);
  }, []);
}
