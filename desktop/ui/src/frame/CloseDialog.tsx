import * as Checkbox from "@radix-ui/react-checkbox";
import * as Dialog from "@radix-ui/react-dialog";
import * as RadioGroup from "@radix-ui/react-radio-group";
import { Check } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { ClosingMethod } from "../settings/settings";
import { DialogCloseButton } from "../ui/DialogCloseButton";

type ConfirmAction = (choice: ClosingMethod, remember: boolean) => void;

interface CloseDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: ConfirmAction;
}

// Lives only while the dialog is open, so every opening starts from the preselected choice.
function CloseChoices({ onConfirm }: { onConfirm: ConfirmAction }) {
  const { t } = useTranslation();
  const [choice, setChoice] = useState<ClosingMethod>("to_mini");
  const [remember, setRemember] = useState(false);
  const choices: [ClosingMethod, string][] = [
    ["to_mini", t("Switch to Mini Mode")],
    ["exits_app", t("Exit")],
  ];
  return (
    <>
      <RadioGroup.Root className="radio-group" value={choice} onValueChange={(value) => setChoice(value as ClosingMethod)}>
        {choices.map(([value, label]) => (
          <label key={value} className="radio-label">
            <RadioGroup.Item className="radio" value={value}>
              <RadioGroup.Indicator className="radio-indicator" />
            </RadioGroup.Item>
            {label}
          </label>
        ))}
      </RadioGroup.Root>
      <div className="dialog-footer">
        <label className="checkbox-label">
          <Checkbox.Root className="checkbox" checked={remember} onCheckedChange={(checked) => setRemember(checked === true)}>
            <Checkbox.Indicator>
              <Check size={12} />
            </Checkbox.Indicator>
          </Checkbox.Root>
          {t("Do not remind again")}
        </label>
        <button className="button primary" onClick={() => onConfirm(choice, remember)}>
          {t("Confirm")}
        </button>
      </div>
    </>
  );
}

/** Asks what closing the main window should do, and whether to ask again. */
export function CloseDialog({ open, onOpenChange, onConfirm }: CloseDialogProps) {
  const { t } = useTranslation();
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog close-dialog" aria-describedby={undefined}>
          <Dialog.Title className="dialog-title">{t("Close Tembrivol")}</Dialog.Title>
          <DialogCloseButton />
          <CloseChoices onConfirm={onConfirm} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
