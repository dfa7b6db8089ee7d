import i18n, { type InitOptions } from "i18next";
import LanguageDetector from "i18next-browser-languagedetector";
import HttpBackend from "i18next-http-backend";
import { initReactI18next } from "react-i18next";
import { getSetting } from "../settings/settings";
import { LocalKey } from "../storage/webStorage";

export const FALLBACK_LANGUAGE = "en-US";

/** How texts are looked up, apart from where they come from. */
export const LOOKUP_OPTIONS: InitOptions = {
  fallbackLng: FALLBACK_LANGUAGE,
  ns: ["translation"],
  defaultNS: "translation",
  load: "currentOnly",
  // The keys are English phrases with dots and colons of their own.
  keySeparator: false,
  nsSeparator: false,
  returnEmptyString: true,
  interpolation: { escapeValue: false },
};

/**
 * Starts the translation layer: texts come from /locales/<language>/translation.json
 * on the page's own origin; the first language found by query parameter
 * "lng", cookie, local storage, session storage, the browser's languages or
 * the page's lang attribute is taken and remembered in local storage.
 */
export function initI18n(): Promise<unknown> {
  return i18n
    .use(HttpBackend)
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      ...LOOKUP_OPTIONS,
      backend: { loadPath: "/locales/{{lng}}/{{ns}}.json" },
      detection: {
        order: ["querystring", "cookie", "localStorage", "sessionStorage", "navigator", "htmlTag"],
        lookupQuerystring: "lng",
        lookupCookie: "i18next",
        lookupLocalStorage: LocalKey.language,
        lookupSessionStorage: LocalKey.language,
        caches: ["localStorage"],
      },
    });
}

/** The stored "language" setting wins over the detected language. */
export async function applyStoredLanguage(): Promise<void> {
  const language = await getSetting("language");
  if (language && language !== i18n.language) await i18n.changeLanguage(language);
}
