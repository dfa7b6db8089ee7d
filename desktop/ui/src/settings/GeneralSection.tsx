import * as Checkbox from "@radix-ui/react-checkbox";
import * as RadioGroup from "@radix-ui/react-radio-group";
import { Check } from "lucide-react";
import { useTranslation } from "react-i18next";
import { callNative } from "../shell/bridge";
import { followsWindowsRules } from "../shell/platform";
import { setSetting, type ClosingMethod, type Language } from "./settings";

const LANGUAGES: { value: Language; name: string }[] = [
  { value: "en-US", name: "English" },
  { value: "zh-CN", name: "简体中文" },
];

const CLOSING_METHODS: { value: ClosingMethod; label: string }[] = [
  { value: "to_mini", label: "Switch to Mini Mode" },
  { value: "exits_app", label: "Exit" },
];

interface GeneralSectionProps {
  closingMethod: ClosingMethod | undefined;
  onClosingMethodChange: (method: ClosingMethod) => void;
  launchAtStartup: boolean;
  onLaunchAtStartupChange: (enabled: boolean) => void;
}

const logFailure = (what: string) => (error: unknown) => console.error(`${what} failed`, error);

/** Language, start at logon and what closing the main window does. */
export function GeneralSection({ closingMethod, onClosingMethodChange, launchAtStartup, onLaunchAtStartupChange }: GeneralSectionProps) {
  const { t, i18n } = useTranslation();

  const chooseLanguage = (language: Language) => {
    // This window at once; the others when they are next shown.
    i18n.changeLanguage(language).catch(logFailure("changing the language"));
    setSetting("language", language).catch(logFailure("storing the language"));
  };

  const switchLaunchAtStartup = (enabled: boolean) => {
    onLaunchAtStartupChange(enabled);
    callNative(enabled ? "plugin:autostart|enable" : "plugin:autostart|disable").catch(logFailure("switching start at logon"));
  };

  const chooseClosingMethod = (method: ClosingMethod) => {
    onClosingMethodChange(method);
    setSetting("closing_method", method).catch(logFailure("storing closing_method"));
  };

  const language = LANGUAGES.some((entry) => entry.value === i18n.language) ? i18n.language : "";
  return (
    <section className="settings-section">
      <h3 className="settings-heading">{t("General")}</h3>
      <select
        className="select settings-language"
        aria-label={t("Choose Language")}
        value={language}
        onChange={(event) => chooseLanguage(event.target.value as Language)}
      >
        <option value="" disabled hidden>
          {t("Choose Language")}
        </option>
        {LANGUAGES.map(({ value, name }) => (
          <option key={value} value={value}>
            {name}
          </option>
        ))}
      </select>
      {followsWindowsRules() && (
        <label className="checkbox-label">
          <Checkbox.Root className="checkbox" checked={launchAtStartup} onCheckedChange={(checked) => switchLaunchAtStartup(checked === true)}>
            <Checkbox.Indicator>
              <Check size={12} />
            </Checkbox.Indicator>
          </Checkbox.Root>
          {t("Launch at startup")}
        </label>
      )}
      <div className="settings-row">
        <span className="settings-label">{t("Close main window")}</span>
        <RadioGroup.Root
          className="radio-group"
          aria-label={t("Close main window")}
          value={closingMethod ?? ""}
          onValueChange={(value) => chooseClosingMethod(value as ClosingMethod)}
        >
          {CLOSING_METHODS.map(({ value, label }) => (
            <label key={value} className="radio-label">
              <RadioGroup.Item className="radio" value={value}>
                <RadioGroup.Indicator className="radio-indicator" />
              </RadioGroup.Item>
              {t(label)}
            </label>
          ))}
        </RadioGroup.Root>
      </div>
    </section>
  );
}
