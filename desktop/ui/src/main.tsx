import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { initI18n } from "./i18n/i18n";
import { loadPlatform } from "./shell/platform";
import "./styles/theme.css";
import "./styles/frame.css";
import "./styles/projects.css";
import "./styles/settings.css";
import "./styles/compare.css";
import "./styles/signin.css";
import "./styles/commits.css";
import "./styles/logicmap.css";
import "./styles/mini.css";
import "./styles/timeline.css";

async function start(): Promise<void> {
  // The language and the platform are known before the first view is drawn.
  await Promise.all([initI18n().catch((error) => console.error("translations failed to load", error)), loadPlatform()]);
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

void start();
