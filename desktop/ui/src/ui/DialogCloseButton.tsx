import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";

/** The cross in a dialog's top corner, which closes it as Esc does. */
export function DialogCloseButton() {
  return (
    <Dialog.Close className="icon-button dialog-close" aria-label="close">
      <X size={16} />
    </Dialog.Close>
  );
}
