// The shop's staff sign-in settings, kept as this device's offline policy whenever they arrive from the
// server; their arrival is also a contact with the server, which renews the offline grace time.
import type { StatementDriver } from "../../local-db/statement-driver";
import type { OfflineLock } from "./offline-lock";

export interface ArrivedSettings {
  lock: OfflineLock;
  replica: StatementDriver | null;
  tenantUid: string;
  settings: Record<string, unknown>;
  /** The shop's active staff, when the server's list came with the settings. */
  activeStaffUids?: readonly string[];
}

export async function cacheSignInSettings(arrived: ArrivedSettings): Promise<void> {
  const { lock, replica, tenantUid } = arrived;
  await lock.rememberPolicy(tenantUid, tenantUid, arrived.settings);
  if (replica) await lock.noteServerContact(replica, tenantUid, arrived.activeStaffUids);
}

/**
 * Asks the server for the settings and caches them; a failure leaves the cached ones as they were.
 * With fetchStaff, the server's staff list comes along and drops the verifiers it no longer backs;
 * a failure to fetch it only renews the server contact.
 */
export async function refreshSignInSettings(
  fetchSettings: () => Promise<Record<string, unknown>>,
  target: Omit<ArrivedSettings, "settings" | "activeStaffUids">,
  fetchStaff?: () => Promise<string[]>,
): Promise<Record<string, unknown> | null> {
  let settings: Record<string, unknown>;
  try {
    settings = await fetchSettings();
  } catch {
    return null;
  }
  const activeStaffUids = fetchStaff ? await fetchStaff().catch(() => undefined) : undefined;
  await cacheSignInSettings({ ...target, settings, activeStaffUids });
  return settings;
}
