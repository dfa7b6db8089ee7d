import { showCurrentMode } from "../modes/windowModes";
import { initShortcuts } from "../settings/settings";
import { SHORTCUT_NAMES, type ShortcutName } from "../settings/shortcuts";
import { AppEvent, emitToAll } from "../shell/events";
import { registerGlobalShortcut, unregisterAllGlobalShortcuts } from "../shell/globalShortcuts";

const eventOf: Record<ShortcutName, typeof AppEvent.createCommit | typeof AppEvent.createProject> = {
  create_commit: AppEvent.createCommit,
  create_project: AppEvent.createProject,
};

/** Brings the current mode to the front, then lets every window react to the shortcut. */
function shortcutHandler(name: ShortcutName): () => void {
  return () => {
    showCurrentMode()
      .then(() => emitToAll(eventOf[name]))
      .catch((error) => console.error(`shortcut ${name} failed`, error));
  };
}

/**
 * Registers the two global shortcuts afresh from the settings. An accelerator
 * the system refuses is logged and does not keep the other one from working.
 */
export async function registerShortcuts(): Promise<void> {
  const shortcuts = await initShortcuts();
  await unregisterAllGlobalShortcuts();
  for (const name of SHORTCUT_NAMES) {
    const accelerator = shortcuts[name];
    if (!accelerator) continue;
    try {
      await registerGlobalShortcut(accelerator, shortcutHandler(name));
    } catch (error) {
      console.error(`registering shortcut ${name} (${accelerator}) failed`, error);
    }
  }
}
