// The staff sign-in section's work with the server: the settings (cached as this device's offline
// policy whenever they arrive) and setting a staff member's PIN. Online only.
import type { StatementDriver } from "../../local-db/statement-driver";
import type { OfflineLock } from "../offline/offline-lock";
import { cacheSignInSettings } from "../offline/settings-cache";
import { formOfSettings, invalidFields, pinRefusal, type NumberField, type SignInSettingsForm } from "./sign-in-settings";

export interface StaffAuthPorts {
  settings(): Promise<Record<string, unknown>>;
  saveSettings(body: SignInSettingsForm): Promise<Record<string, unknown>>;
  setPin(staffUid: string, pin: string): Promise<unknown>;
}

export type SettingsSaveResult = { ok: true; form: SignInSettingsForm } | { ok: false; invalid: readonly NumberField[] };
export type PinResult = { ok: true } | { ok: false; reason: "digits" | "short" | "mismatch" };

export function createStaffAuthController(deps: {
  ports: StaffAuthPorts;
  lock: OfflineLock | null;
  replica: StatementDriver;
  tenantUid: string;
  /** The shop's active staff as the server lists them, for dropping offline verifiers it no longer backs. */
  activeStaffUids?: () => Promise<string[] | undefined>;
}) {
  async function arrived(settings: Record<string, unknown>): Promise<SignInSettingsForm> {
    if (deps.lock) {
      const activeStaffUids = await deps.activeStaffUids?.().catch(() => undefined);
      await cacheSignInSettings({ lock: deps.lock, replica: deps.replica, tenantUid: deps.tenantUid, settings, activeStaffUids });
    }
    return formOfSettings(settings);
  }
  return {
    load: async () => arrived(await deps.ports.settings()),
    async save(form: SignInSettingsForm): Promise<SettingsSaveResult> {
      const invalid = invalidFields(form);
      if (invalid.length > 0) return { ok: false, invalid };
      return { ok: true, form: await arrived(await deps.ports.saveSettings(form)) };
    },
    async setPin(staffUid: string, pin: string, repeated: string, pinLength: number): Promise<PinResult> {
      const refusal = pinRefusal(pin, repeated, pinLength);
      if (refusal) return { ok: false, reason: refusal };
      await deps.ports.setPin(staffUid, pin);
      return { ok: true };
    },
  };
}

export type StaffAuthController = ReturnType<typeof createStaffAuthController>;
