/**
 * Usage events of the interface. The analytics client is set up together with
 * the sign-in page; until then events go nowhere.
 */
export type UsageEventProperties = Record<string, string | number | boolean>;

export function captureUsageEvent(name: string, properties?: UsageEventProperties): void {
  void name;
  void properties;
}
