import * as Dialog from "@radix-ui/react-dialog";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { callNative } from "../shell/bridge";
import { AppEvent, emitToAll } from "../shell/events";
import { unregisterAllGlobalShortcuts } from "../shell/globalShortcuts";
import { DiagnoseSection } from "./DiagnoseSection";
import { GeneralSection } from "./GeneralSection";
import { IgnoredTypesSection } from "./IgnoredTypesSection";
import { getSetting, type ClosingMethod } from "./settings";
import { ShortcutsSection } from "./ShortcutsSection";
import { DialogCloseButton } from "../ui/DialogCloseButton";

interface SettingsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

function registerShortcutsAgain(): void {
  emitToAll(AppEvent.reregisterShortcuts).catch((error) => console.error("reregister_shortcuts failed", error));
}

/**
 * While the dialog is open no global shortcut is registered, so keys pressed
 * in a recorder start nothing. They are registered again however the dialog
 * goes: closed, unmounted with its window, or the page unloaded.
 */
function useShortcutsPausedWhile(open: boolean): void {
  useEffect(() => {
    if (!open) return;
    unregisterAllGlobalShortcuts().catch((error) => console.error("unregistering the shortcuts failed", error));
    window.addEventListener("pagehide", registerShortcutsAgain);
    return () => {
      window.removeEventListener("pagehide", registerShortcutsAgain);
      registerShortcutsAgain();
    };
  }, [open]);
}

/** The user's settings; every change is stored at once. */
export function SettingsDialog({ open, onOpenChange }: SettingsDialogProps) {
  const { t } = useTranslation();
  const [closingMethod, setClosingMethod] = useState<ClosingMethod | undefined>(undefined);
  const [launchAtStartup, setLaunchAtStartup] = useState(false);
  useShortcutsPausedWhile(open);

  useEffect(() => {
    if (!open) return;
    let live = true;
    getSetting("closing_method").then(
      (method) => live && setClosingMethod(method),
      (error) => console.error("reading closing_method failed", error),
    );
    callNative("plugin:autostart|is_enabled").then(
      (enabled) => {
        console.log("enabled", enabled);
        if (live) setLaunchAtStartup(enabled === true);
      },
      (error) => console.error("asking start at logon failed", error),
    );
    return () => {
      live = false;
    };
  }, [open]);

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog settings-dialog" aria-describedby={undefined} onOpenAutoFocus={(event) => event.preventDefault()}>
          <Dialog.Title className="dialog-title">{t("Settings")}</Dialog.Title>
          <div className="settings-body">
            <ShortcutsSection />
            <GeneralSection
              closingMethod={closingMethod}
              onClosingMethodChange={setClosingMethod}
              launchAtStartup={launchAtStartup}
              onLaunchAtStartupChange={setLaunchAtStartup}
            />
            <DiagnoseSection />
            <IgnoredTypesSection />
          </div>
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
