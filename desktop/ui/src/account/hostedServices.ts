/**
 * The hosted services of this build, as the shell hands them to every page
 * (a start-up script sets `window.__tembrivol_hosted_services`). A service
 * that is absent is not configured: no account service turns the sign-in gate
 * off, no analytics service keeps usage events on the machine.
 */
export interface AccountServiceSettings {
  url: string;
  /** The service's public anonymous key. */
  key: string;
}

export interface AnalyticsServiceSettings {
  host: string;
  /** The analytics project key. */
  key: string;
}

export interface HostedServices {
  account: AccountServiceSettings | null;
  analytics: AnalyticsServiceSettings | null;
}

declare global {
  interface Window {
    __tembrivol_hosted_services?: Partial<HostedServices>;
  }
}

function usable<T extends object>(value: unknown, fields: (keyof T)[]): T | null {
  if (!value || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  return fields.every((field) => typeof record[field as string] === "string" && record[field as string] !== "") ? (value as T) : null;
}

export function hostedServices(): HostedServices {
  const handed = window.__tembrivol_hosted_services;
  return {
    account: usable<AccountServiceSettings>(handed?.account, ["url", "key"]),
    analytics: usable<AnalyticsServiceSettings>(handed?.analytics, ["host", "key"]),
  };
}
