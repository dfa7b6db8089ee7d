import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { showToast } from "../notify/notifications";
import { invokeCommand } from "../shell/commands";
import { exportLogs } from "./exportLogs";

const LOG_LEVELS = ["error", "warn", "info", "debug", "trace"] as const;

/** The log level and the two ways to the log files. */
export function DiagnoseSection() {
  const { t } = useTranslation();
  const [level, setLevel] = useState("error");

  useEffect(() => {
    let live = true;
    invokeCommand("get_log_level").then(
      (answer) => live && setLevel(typeof answer === "string" ? answer : ""),
      (error) => {
        console.error("get_log_level failed", error);
        if (live) setLevel("");
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const chooseLevel = (next: string) => {
    setLevel(next);
    invokeCommand("set_log_level", { level: next }).catch((error) => console.error("set_log_level failed", error));
  };

  const logsNotFound = (error: unknown) => {
    console.error("log files", error);
    showToast({ title: t("Log file not found"), destructive: true });
  };

  const exportAll = () => {
    exportLogs().then((target) => target && showToast({ title: t("Log saved successfully") }), logsNotFound);
  };

  // The user removes log files in the file manager: nothing here deletes files.
  const openLogFolder = () => {
    invokeCommand("get_log_dir")
      .then((path) => invokeCommand("open", { path }))
      .catch(logsNotFound);
  };

  const shown = (LOG_LEVELS as readonly string[]).includes(level) ? level : "";
  return (
    <section className="settings-section">
      <h3 className="settings-heading">{t("Diagnose")}</h3>
      <div className="settings-row">
        <span className="settings-label">{t("Log level")}</span>
        <select className="select log-level" aria-label={t("Log level")} value={shown} onChange={(event) => chooseLevel(event.target.value)}>
          <option value="" disabled hidden>
            {t("Select log level")}
          </option>
          {LOG_LEVELS.map((value) => (
            <option key={value} value={value}>
              {value.toUpperCase()}
            </option>
          ))}
        </select>
      </div>
      <div className="settings-row">
        <span className="settings-label">{t("Log management")}</span>
        <button className="button" onClick={exportAll}>
          {t("Export exception log")}
        </button>
        <button className="button" onClick={openLogFolder}>
          {t("Delete logs")}
        </button>
      </div>
    </section>
  );
}
