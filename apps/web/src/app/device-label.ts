// A device as people know it: "this till", the name the cloud lists it by, or the end of its identifier;
// never the whole identifier.
import type { TFunction } from "i18next";

export interface KnownDeviceNames {
  readonly thisDevice: string;
  /** The names the cloud lists devices by; empty when it has not answered. */
  readonly names: ReadonlyMap<string, string>;
}

export function deviceLabel(t: TFunction, uid: string, known: KnownDeviceNames): string {
  const name = known.names.get(uid) ?? null;
  if (uid === known.thisDevice) return name ? `${t("branches.thisTill")} (${name})` : t("branches.thisTill");
  return name ?? t("branches.otherDevice", { end: uid.slice(-6) });
}
