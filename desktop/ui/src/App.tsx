import * as Tooltip from "@radix-ui/react-tooltip";
import { useEffect, useState } from "react";
import { Provider } from "react-redux";
import { RouterProvider } from "react-router";
import { startUsageEvents } from "./analytics/usageEvents";
import { DEVTOOLS_TRIGGER } from "./config";
import { listenForDevtoolsTrigger } from "./devtools/devtoolsTrigger";
import { applyStoredLanguage } from "./i18n/i18n";
import { NotificationArea } from "./notify/NotificationArea";
import { createAppRouter } from "./routes/router";
import { invokeCommand } from "./shell/commands";
import { AppEvent, listenEvent } from "./shell/events";
import { createAppStore } from "./state/store";
import { installWindowDragging } from "./ui/windowDragging";

function applyLanguage(): void {
  applyStoredLanguage().catch((error) => console.error("applying the language setting failed", error));
}

/** What every window does once its root view is shown. */
function useWindowStart(): void {
  useEffect(() => {
    startUsageEvents();
    applyLanguage();
    const stopLanguage = listenEvent(AppEvent.windowShown, applyLanguage);

    const suppressContextMenu = (event: Event) => event.preventDefault();
    document.addEventListener("contextmenu", suppressContextMenu);

    const stopDragging = installWindowDragging();
    const stopDevtools = DEVTOOLS_TRIGGER
      ? listenForDevtoolsTrigger(DEVTOOLS_TRIGGER, () => {
          invokeCommand("open_devtool").catch((error) => console.error("open_devtool failed", error));
        })
      : () => {};

    return () => {
      stopLanguage();
      document.removeEventListener("contextmenu", suppressContextMenu);
      stopDragging();
      stopDevtools();
    };
  }, []);
}

export function App() {
  const [store] = useState(createAppStore);
  const [router] = useState(createAppRouter);
  useWindowStart();
  return (
    <Provider store={store}>
      <Tooltip.Provider>
        <RouterProvider router={router} />
        <NotificationArea />
      </Tooltip.Provider>
    </Provider>
  );
}
