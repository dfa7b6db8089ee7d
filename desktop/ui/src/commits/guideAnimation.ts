import { CONTENT_BASE } from "../config";

/**
 * Where the commit guide animation of each view lies, and its loading ahead
 * of time when a view opens. Null without a configured content server.
 *
 *   usePreloadedGuide("logicMap"); <DemoDialog address={guideAnimationAddress("logicMap")} />
 */
export type GuideView = "logicMap" | "timeline";

const GUIDE_PATHS: Record<GuideView, string> = {
  logicMap: "/public/tembrivol-lite/guide-client-commit.gif",
  timeline: "/public/tembrivol-lite/guide-client-commit-timeline.gif",
};

export function guideAnimationAddress(view: GuideView, contentBase: string | null = CONTENT_BASE): string | null {
  return contentBase ? `${contentBase}${GUIDE_PATHS[view]}` : null;
}

/** Starts loading a view's animation so that the dialog shows it at once. */
export function preloadGuide(view: GuideView): void {
  const address = guideAnimationAddress(view);
  if (address) new Image().src = address;
}
