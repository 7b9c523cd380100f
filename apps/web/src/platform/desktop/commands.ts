import { fromNumberArray, toNumberArray } from "./bytes";
import type { InvokeCommand } from "./invoke-command";

export type SqlValue = null | number | string | boolean | Uint8Array;
export type Row = Record<string, unknown>;

export interface LanRequest {
  method: string;
  path: string;
  /** Sent in order; a repeated name is sent repeatedly. */
  headers: readonly (readonly [string, string])[];
  body?: string | null;
}

const PEPPER_KEY_ID = "offline-pepper";

function toParam(value: SqlValue): unknown {
  return value instanceof Uint8Array ? toNumberArray(value) : value;
}

// The program's database, pepper and LAN commands. Every call goes through invokeCommand, so a
// failure is a DesktopError. LAN answers are passed on as the program writes them.
export function createDesktopCommands(invokeCommand: InvokeCommand) {
  return Object.freeze({
    dbOpen: (fileName: string) => invokeCommand<string>("wendrilo_db_open", { filename: fileName }),
    dbExec: async (sql: string): Promise<void> => {
      await invokeCommand("wendrilo_db_exec", { sql });
    },
    /** COMMIT, refused when any statement since the BEGIN failed; the transaction then awaits its ROLLBACK. */
    dbCommitWhole: async (): Promise<void> => {
      await invokeCommand("wendrilo_db_exec", { sql: "COMMIT", whole: true });
    },
    dbRun: (sql: string, params: readonly SqlValue[] = []) =>
      invokeCommand<number>("wendrilo_db_run", { sql, params: params.map(toParam) }),
    dbSelect: (sql: string, params: readonly SqlValue[] = []) =>
      invokeCommand<Row[]>("wendrilo_db_select", { sql, params: params.map(toParam) }),
    dbClose: async (): Promise<void> => {
      await invokeCommand("wendrilo_db_close");
    },
    dbDestroy: async (fileName: string): Promise<void> => {
      await invokeCommand("wendrilo_db_destroy", { filename: fileName });
    },
    devicePepperMac: async (digest: Uint8Array): Promise<Uint8Array> => {
      if (digest.length !== 32) throw new RangeError(`a pepper digest is 32 bytes, got ${digest.length}`);
      const mac = await invokeCommand("wendrilo_device_pepper_mac", {
        keyId: PEPPER_KEY_ID,
        digest: toNumberArray(digest),
      });
      return fromNumberArray(mac, "wendrilo_device_pepper_mac");
    },
    lanStatus: () => invokeCommand("wendrilo_lan_status"),
    lanHubSettings: () => invokeCommand("wendrilo_lan_hub_settings"),
    lanHubConfigure: (enabled: boolean, bind: string | null) => invokeCommand("wendrilo_lan_hub_configure", { enabled, bind }),
    lanPairingOpen: () => invokeCommand("wendrilo_lan_pairing_open"),
    lanPairingRevoke: (deviceUid: string) => invokeCommand("wendrilo_lan_pairing_revoke", { deviceUid }),
    lanProbe: (host: string, port: number) => invokeCommand("wendrilo_lan_probe", { host, port }),
    lanPair: (host: string, port: number, code: string, deviceUid: string, fingerprint: string) =>
      invokeCommand("wendrilo_lan_pair", { host, port, code, deviceUid, fingerprint }),
    lanFetch: (host: string, port: number, request: LanRequest) =>
      invokeCommand("wendrilo_lan_fetch", {
        host,
        port,
        method: request.method,
        path: request.path,
        headers: request.headers.map(([name, value]) => [name, value]),
        body: request.body ?? null,
      }),
    lanPaired: () => invokeCommand("wendrilo_lan_paired"),
    lanUnpair: (host: string, port: number) => invokeCommand("wendrilo_lan_unpair", { host, port }),
  });
}

export type DesktopCommands = ReturnType<typeof createDesktopCommands>;
