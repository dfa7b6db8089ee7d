import posthog, { type PostHog } from "posthog-js/dist/module.slim.no-external";
import { hostedServices } from "../account/hostedServices";

/**
 * Usage events of the interface, sent through the window's analytics client.
 * A build without an analytics service sends nothing: every call here is then
 * a no-op. Failures of the service are not reported.
 */
export type UsageEventProperties = Record<string, string | number | boolean>;

let client: PostHog | null | undefined;

/**
 * The window's analytics client, started at its first use: only the events the
 * interface names, nothing captured on its own, and no script or settings
 * fetched from the service (the page runs its own scripts only).
 */
function analytics(): PostHog | null {
  if (client !== undefined) return client;
  const settings = hostedServices().analytics;
  if (!settings) return (client = null);
  client =
    posthog.init(
      settings.key,
      {
        api_host: settings.host,
        autocapture: false,
        capture_pageview: false,
        capture_pageleave: false,
        capture_heatmaps: false,
        capture_dead_clicks: false,
        capture_exceptions: false,
        disable_session_recording: true,
        disable_surveys: true,
        disable_product_tours: true,
        disable_conversations: true,
        disable_web_experiments: true,
        disable_external_dependency_loading: true,
        advanced_disable_flags: true,
        persistence: "localStorage",
        save_referrer: false,
      },
      "tembrivol",
    ) ?? null;
  return client;
}

/** Starts the window's analytics client when this build has an analytics service. */
export function startUsageEvents(): void {
  analytics();
}

export function captureUsageEvent(name: string, properties?: UsageEventProperties): void {
  analytics()?.capture(name, properties);
}

/** Names the signed-in user on every later event of this window. */
export function identifyUser(userId: string, properties: UsageEventProperties): void {
  analytics()?.identify(userId, properties);
}

/** Adds properties to every later event of this window. */
export function registerEventProperties(properties: UsageEventProperties): void {
  analytics()?.register(properties);
}

/** Forgets the window's client, for tests that change the services. */
export function resetUsageEventsForTests(): void {
  client = undefined;
}
