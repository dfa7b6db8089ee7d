import * as Dialog from "@radix-ui/react-dialog";
import { useState } from "react";
import Cropper from "react-easy-crop";
import { useTranslation } from "react-i18next";
import { writeCover } from "./covers";
import { cropToPng, type PixelArea } from "./cropImage";
import { DialogCloseButton } from "../ui/DialogCloseButton";

interface CoverEditorProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  projectId: string;
  image: string | undefined;
  onReselect: () => void;
  onSaved: () => void;
}

const MIN_ZOOM = 1;
const MAX_ZOOM = 3;

/** Crops a square out of a chosen image and makes it the project's cover. */
export function CoverEditor({ open, onOpenChange, projectId, image, onReselect, onSaved }: CoverEditorProps) {
  const { t } = useTranslation();
  const [crop, setCrop] = useState({ x: 0, y: 0 });
  const [zoom, setZoom] = useState(1);
  const [area, setArea] = useState<PixelArea | null>(null);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (!image || !area || saving) return;
    setSaving(true);
    try {
      await writeCover(projectId, await cropToPng(image, area));
      onSaved();
      onOpenChange(false);
    } catch (error) {
      console.error("saving the cover failed", error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog cover-editor" aria-describedby={undefined}>
          <Dialog.Title className="dialog-title">{t("Modify the project cover")}</Dialog.Title>
          <div className="cover-cropper" data-testid="cover-cropper">
            {image && (
              <Cropper
                image={image}
                crop={crop}
                zoom={zoom}
                minZoom={MIN_ZOOM}
                maxZoom={MAX_ZOOM}
                aspect={1}
                // A small picture fills the box too, so its square can be seen and moved.
                objectFit="cover"
                onCropChange={setCrop}
                onZoomChange={setZoom}
                onCropComplete={(_, pixels) => setArea(pixels)}
              />
            )}
          </div>
          <input
            className="cover-zoom"
            type="range"
            aria-label="zoom"
            min={MIN_ZOOM}
            max={MAX_ZOOM}
            step={0.1}
            value={zoom}
            onChange={(event) => setZoom(Number(event.target.value))}
          />
          <div className="dialog-footer">
            <button className="button" onClick={onReselect}>
              {t("Reselect image")}
            </button>
            <button className="button primary" disabled={!image || !area || saving} onClick={() => void save()}>
              {t("Confirm")}
            </button>
          </div>
          {/* Last, so that opening the dialog focuses its first field rather than this. */}
          <DialogCloseButton />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
