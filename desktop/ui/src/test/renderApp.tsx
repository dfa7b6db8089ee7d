import * as Tooltip from "@radix-ui/react-tooltip";
import { render } from "@testing-library/react";
import i18n from "i18next";
import { initReactI18next } from "react-i18next";
import { Provider } from "react-redux";
import { createMemoryRouter, RouterProvider } from "react-router";
import enUS from "../../public/locales/en-US/translation.json";
import { LOOKUP_OPTIONS } from "../i18n/i18n";
import { routes } from "../routes/router";
import { createAppStore } from "../state/store";

let translationsReady: Promise<unknown> | undefined;

export function englishTexts(): Promise<unknown> {
  translationsReady ??= i18n.use(initReactI18next).init({
    ...LOOKUP_OPTIONS,
    lng: "en-US",
    resources: { "en-US": { translation: enUS } },
  });
  return translationsReady;
}

/** Renders the application's routes at one address, in English, with a fresh store. */
export async function renderApp(address: string, store = createAppStore()) {
  await englishTexts();
  const router = createMemoryRouter(routes, { initialEntries: [address] });
  const view = render(
    <Provider store={store}>
      <Tooltip.Provider>
        <RouterProvider router={router} />
      </Tooltip.Provider>
    </Provider>,
  );
  return { ...view, router, store };
}
