import * as Dialog from "@radix-ui/react-dialog";
import { Rocket } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { getEndpoint } from "../settings/settings";
import { callNative } from "../shell/bridge";
import { ACKNOWLEDGEMENTS } from "./acknowledgements";
import { DialogCloseButton } from "../ui/DialogCloseButton";

interface AboutDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

function useAnswer<T>(read: () => Promise<T>, what: string): T | undefined {
  const [value, setValue] = useState<T | undefined>(undefined);
  useEffect(() => {
    let live = true;
    read().then(
      (answer) => live && setValue(answer),
      (error) => console.error(`${what} failed`, error),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- read once per showing of the dialog; callers pass a fresh function each render
  }, []);
  return value;
}

function Acknowledgements() {
  const { t } = useTranslation();
  return (
    <div className="about-thanks">
      <h3 className="about-thanks-heading">{t("Special thanks")}</h3>
      {ACKNOWLEDGEMENTS.map(({ title, names }) => (
        <div key={title}>
          <h4 className="about-thanks-title">{title}</h4>
          <ul className="about-thanks-names">
            {names.map((name) => (
              <li key={name}>{name}</li>
            ))}
          </ul>
        </div>
      ))}
    </div>
  );
}

function WebAddress() {
  const { t } = useTranslation();
  const endpoint = useAnswer(getEndpoint, "reading the endpoint");
  const open = () => {
    if (endpoint) callNative("plugin:opener|open_url", { url: endpoint }).catch((error) => console.error("opening the web address failed", error));
  };
  return (
    <>
      {endpoint && (
        <button className="link-button about-link" onClick={open}>
          {endpoint}
        </button>
      )}
      <p className="about-legal">{t("About legal notice")}</p>
    </>
  );
}

function AboutContent() {
  const { t, i18n } = useTranslation();
  const version = useAnswer(() => callNative("plugin:app|version") as Promise<string>, "reading the version");
  return (
    <>
      <Dialog.Title className="dialog-title about-title">
        <Rocket size={16} />
        {`${t("Current Version")} ${version ?? ""}`}
      </Dialog.Title>
      {i18n.language === "zh-CN" ? <Acknowledgements /> : <WebAddress />}
    </>
  );
}

/** The program's version, with thanks in the Chinese form and the web address otherwise. */
export function AboutDialog({ open, onOpenChange }: AboutDialogProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog about-dialog" aria-describedby={undefined} onOpenAutoFocus={(event) => event.preventDefault()}>
          <AboutContent />
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
