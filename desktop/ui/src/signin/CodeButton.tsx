import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";

const COUNTDOWN_SECONDS = 60;

/**
 * "Get code", then a countdown of 60 seconds while the code is on its way.
 * A click during the countdown does nothing, so a double click asks once; a
 * refused request ends the countdown at once so that the user can retry.
 */
export function CodeButton({ request }: { request: () => Promise<boolean> }) {
  const { t } = useTranslation();
  const [remaining, setRemaining] = useState<number | null>(null);
  const running = useRef(false);
  const timer = useRef<ReturnType<typeof setInterval>>(undefined);

  const stop = () => {
    clearInterval(timer.current);
    running.current = false;
    setRemaining(null);
  };
  useEffect(() => () => clearInterval(timer.current), []);

  const start = async () => {
    if (running.current) return;
    running.current = true;
    setRemaining(COUNTDOWN_SECONDS);
    timer.current = setInterval(() => {
      setRemaining((seconds) => {
        if (seconds === null || seconds <= 2) {
          clearInterval(timer.current);
          running.current = false;
          return null;
        }
        return seconds - 1;
      });
    }, 1000);
    const sent = await request().catch(() => false);
    if (!sent) stop();
  };

  return (
    <button type="button" className="button code-button" onClick={() => void start()}>
      {remaining === null ? t("Get code") : `${remaining} s`}
    </button>
  );
}
