import { X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { switchToMini } from "../modes/windowModes";
import { getSetting, setSetting, type ClosingMethod } from "../settings/settings";
import { invokeCommand } from "../shell/commands";
import { takeOverCloseRequest } from "../shell/windows";
import { CloseDialog } from "./CloseDialog";

/** Carries out a closing method; failures of either way out are not reported. */
function closeBy(method: ClosingMethod): void {
  if (method === "to_mini") {
    switchToMini(false).catch((error) => console.error("switching to the entry strip failed", error));
  } else {
    invokeCommand("quit_app").catch((error) => console.error("quit_app failed", error));
  }
}

/**
 * The main window's close behaviour: the stored closing method, or the close
 * dialog while none is stored. With `button` it also draws the title bar's
 * close button; either way it takes over the window's own close request, so
 * that closing through the window manager (Alt+F4, a window list) acts alike.
 */
export function CloseControl({ button }: { button: boolean }) {
  const [dialogOpen, setDialogOpen] = useState(false);

  const requestClose = useCallback(async () => {
    let method: ClosingMethod | undefined;
    try {
      method = await getSetting("closing_method");
    } catch (error) {
      // Without the setting the user still gets a way to close: the dialog asks.
      console.error("reading closing_method failed", error);
    }
    if (method === "to_mini" || method === "exits_app") closeBy(method);
    else setDialogOpen(true);
  }, []);

  useEffect(() => takeOverCloseRequest(() => void requestClose()), [requestClose]);

  const confirm = async (choice: ClosingMethod, remember: boolean) => {
    setDialogOpen(false);
    if (remember) {
      await setSetting("closing_method", choice).catch((error) => console.error("storing closing_method failed", error));
    }
    closeBy(choice);
  };

  return (
    <>
      {button && (
        <button className="icon-button frame-button close" aria-label="close" onClick={() => void requestClose()}>
          <X size={16} />
        </button>
      )}
      <CloseDialog open={dialogOpen} onOpenChange={setDialogOpen} onConfirm={(choice, remember) => void confirm(choice, remember)} />
    </>
  );
}
