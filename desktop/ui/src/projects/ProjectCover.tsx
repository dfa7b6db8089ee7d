import { Pencil } from "lucide-react";
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { reportFailure } from "../notify/notifications";
import { CoverEditor } from "./CoverEditor";
import { assetAddress, coverFile, DEFAULT_COVER, pickImage } from "./covers";

interface ProjectCoverProps {
  projectId: string;
  coversFolder: string | undefined;
  editable: boolean;
}

// The editor opens first; the image follows once its dialog is in place.
const IMAGE_HAND_OVER_MS = 200;

/** A project's 48-pixel cover; editable covers offer a pencil that picks and crops a new one. */
export function ProjectCover({ projectId, coversFolder, editable }: ProjectCoverProps) {
  const { t } = useTranslation();
  const [saves, setSaves] = useState(0);
  // A new address each time the cover may have been rewritten, so the file is read again.
  // eslint-disable-next-line react-hooks/purity, react-hooks/exhaustive-deps -- the time is the cache-busting stamp, taken again when any of these change
  const stamp = useMemo(() => Date.now(), [projectId, coversFolder, saves]);
  // What became of an address: a cover that is not there shows the default one.
  const [outcome, setOutcome] = useState<{ source: string; loaded: boolean }>();
  const [editorOpen, setEditorOpen] = useState(false);
  const [image, setImage] = useState<string>();

  useEffect(
    () => () => {
      if (image) URL.revokeObjectURL(image);
    },
    [image],
  );

  const choose = async () => {
    const chosen = await pickImage(t("Select an Image"), t("Images"));
    if (!chosen) return;
    setEditorOpen(true);
    setTimeout(() => setImage(chosen), IMAGE_HAND_OVER_MS);
  };

  const edit = (event: MouseEvent) => {
    event.stopPropagation();
    choose().catch(reportFailure);
  };

  const source = coversFolder ? `${assetAddress(coverFile(coversFolder, projectId))}?t=${stamp}` : undefined;
  const state = !outcome || outcome.source !== source ? "loading" : outcome.loaded ? "loaded" : "failed";
  return (
    <div className="project-cover" style={{ backgroundImage: `url(${DEFAULT_COVER})` }}>
      {source && state !== "failed" && (
        <img
          key={source}
          className={state === "loaded" ? "project-cover-image shown" : "project-cover-image"}
          src={source}
          alt=""
          loading="lazy"
          onLoad={() => setOutcome({ source, loaded: true })}
          onError={() => setOutcome({ source, loaded: false })}
        />
      )}
      {editable && (
        // Events of the editor's dialog bubble through here in React's tree, not to the row.
        <span onClick={(event) => event.stopPropagation()}>
          <button className="icon-button project-cover-edit" aria-label={t("Modify the project cover")} onClick={edit}>
            <Pencil size={12} />
          </button>
          {/* Mounted only while in use: a list holds hundreds of covers. */}
          {editorOpen && (
            <CoverEditor
              open={editorOpen}
              onOpenChange={(open) => {
                setEditorOpen(open);
                if (!open) setImage(undefined);
              }}
              projectId={projectId}
              image={image}
              onReselect={() => void choose().catch(reportFailure)}
              onSaved={() => setSaves((count) => count + 1)}
            />
          )}
        </span>
      )}
    </div>
  );
}
