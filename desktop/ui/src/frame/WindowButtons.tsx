import { Copy, Minus, Square } from "lucide-react";
import { useEffect, useState } from "react";
import { isOwnWindowMaximized, minimizeOwnWindow, setOwnWindowMaximized } from "../shell/windows";

/** Minimise and maximise/restore of the frameless main window. */
export function WindowButtons() {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    isOwnWindowMaximized().then(setMaximized, (error) => console.error("reading the window state failed", error));
  }, []);

  const toggleMaximized = async () => {
    try {
      const wasMaximized = await isOwnWindowMaximized();
      setMaximized(!wasMaximized);
      await setOwnWindowMaximized(!wasMaximized);
    } catch (error) {
      console.error("maximising the window failed", error);
    }
  };

  return (
    <>
      <button className="icon-button frame-button" aria-label="minimize" onClick={() => void minimizeOwnWindow().catch(console.error)}>
        <Minus size={16} />
      </button>
      <button className="icon-button frame-button" aria-label={maximized ? "restore" : "maximize"} onClick={() => void toggleMaximized()}>
        {maximized ? <Copy size={14} /> : <Square size={14} />}
      </button>
    </>
  );
}
