import * as Dialog from "@radix-ui/react-dialog";
import { CircleHelp } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { captureUsageEvent } from "../analytics/usageEvents";
import { DialogCloseButton } from "../ui/DialogCloseButton";
import { Hint } from "../ui/Hint";

function useOnline(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const update = () => setOnline(navigator.onLine);
    window.addEventListener("online", update);
    window.addEventListener("offline", update);
    return () => {
      window.removeEventListener("online", update);
      window.removeEventListener("offline", update);
    };
  }, []);
  return online;
}

/**
 * A help icon that opens the commit guide animation. Shown only with an
 * address (a content server is configured) and while the browser is online.
 *
 *   <DemoDialog address={guideAnimationAddress("timeline")} />
 */
export function DemoDialog({ address }: { address: string | null }) {
  const { t } = useTranslation();
  const online = useOnline();
  if (!address || !online) return null;
  return (
    <Dialog.Root onOpenChange={(open) => open && captureUsageEvent("btn_click_watch_the_video")}>
      <Hint content={t("Click to view Demo")}>
        <Dialog.Trigger className="icon-button demo-trigger" aria-label={t("Click to view Demo")} onClick={(event) => event.stopPropagation()}>
          <CircleHelp size={14} />
        </Dialog.Trigger>
      </Hint>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog demo-dialog" aria-describedby={undefined} onClick={(event) => event.stopPropagation()}>
          <Dialog.Title className="dialog-title">{t("Click to view Demo")}</Dialog.Title>
          <img className="demo-animation" src={address} alt="" />
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
