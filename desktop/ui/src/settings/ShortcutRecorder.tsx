import { X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { callNative } from "../shell/bridge";
import { failureText } from "../shell/commandFailure";
import { followsWindowsRules } from "../shell/platform";
import { acceleratorOf, isCompleteAccelerator } from "./accelerator";
import { acceleratorForDisplay } from "./shortcuts";

interface ShortcutRecorderProps {
  initialAccelerator: string;
  /** Whether another shortcut already holds the text. */
  isDuplicate: (accelerator: string) => boolean;
  /** Receives every value the field takes, the initial one too; "" when cleared. */
  onChange: (accelerator: string) => void;
  label?: string;
}

/** Asks the shortcut service, which parses the text as registering would. */
async function isSupported(accelerator: string): Promise<boolean> {
  try {
    await callNative("plugin:global-shortcut|is_registered", { accelerator });
    return true;
  } catch (failure) {
    return !failureText(failure).includes("AcceleratorParseError");
  }
}

/** A field that takes the key combination pressed in it as a global shortcut. */
export function ShortcutRecorder({ initialAccelerator, isDuplicate, onChange, label }: ShortcutRecorderProps) {
  const { t } = useTranslation();
  const [value, setValue] = useState(initialAccelerator);
  const [error, setError] = useState("");
  const input = useRef<HTMLInputElement>(null);
  const reported = useRef(onChange);
  useLayoutEffect(() => {
    reported.current = onChange;
  });

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a new value clears the error of the one before
    setError("");
    reported.current(value);
  }, [value]);

  const record = async (event: KeyboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    const text = acceleratorOf(event, !followsWindowsRules());
    if (!isCompleteAccelerator(text)) {
      setValue("");
      return;
    }
    if (isDuplicate(text)) {
      setError(t("Shortcut already in use"));
      return;
    }
    if (!(await isSupported(text))) {
      setError(t("Shortcut does not support the entered characters"));
      return;
    }
    setValue(text);
  };

  const clear = () => {
    setValue("");
    input.current?.focus();
  };

  const placeholder = `${t("Press the shortcut key combination on the keyboard, eg.")} ${followsWindowsRules() ? "Ctrl" : "⌘"}+Shift+A`;
  return (
    <div className="shortcut-recorder">
      <div className="shortcut-recorder-field">
        <input
          ref={input}
          className="text-field"
          aria-label={label}
          value={acceleratorForDisplay(value)}
          placeholder={placeholder}
          readOnly
          onKeyDown={(event) => void record(event)}
        />
        {value && (
          <button className="icon-button shortcut-recorder-clear" aria-label="clear" onClick={clear}>
            <X size={12} />
          </button>
        )}
      </div>
      <p className="form-error" role="alert">
        {error}
      </p>
    </div>
  );
}
