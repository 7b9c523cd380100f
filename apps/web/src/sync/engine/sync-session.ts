// One engine for one open shop database of the signed-in shop, with everything
// that runs beside it: the transport, its store, the triggers, the realtime
// socket, the maintenance after good cycles and the repair of lost tables.
// Stopping it removes all of them.
import { attestationCandidates } from "../attestations";
import type { FetchLike } from "../../cloud/core";
import type { SqliteDriver } from "../../local-db/driver";
import type { ReplicaFailure } from "../../local-db/failure";
import { repairLostTables } from "../../local-db/replica-repair";
import { createSyncTransport, type HubRoute } from "../transport";
import { SyncEngine } from "./engine";
import { realScheduler, type Scheduler } from "./scheduler";
import { connectRealtime, type RealtimeConnection } from "./realtime";
import { createSyncStore } from "./sync-store";
import { installTriggers, type TriggerEnvironment } from "./triggers";
import { createMaintenance } from "../maintenance/maintenance";

export const REPAIR_EVERY_MS = 60_000;

export interface SyncSessionOptions {
  driver: SqliteDriver;
  tenantId: string;
  deviceUid: string;
  baseUrl: string;
  fetch: FetchLike;
  getAccessToken: () => string | null;
  refresh: () => Promise<{ accessToken: string }>;
  /** The stored attestation tokens of this browser. */
  attestationTokens: () => readonly string[];
  onDeviceRevoked: () => void;
  realtime: boolean;
  hub?: () => Promise<HubRoute | null>;
  /** The lockout minutes of the offline sign-in policy cached on this device; without it old attempts stay. */
  readLockoutMinutes?: () => Promise<number | null>;
  /** Browser events and visibility; absent outside a page. */
  events?: TriggerEnvironment["events"];
  isHidden?: () => boolean;
  isOnline?: () => boolean;
  now?: () => number;
  scheduler?: Scheduler;
  random?: () => number;
  log?: (line: string, error?: unknown) => void;
}

export interface SyncSession {
  readonly engine: SyncEngine;
  realtimeConnected(): boolean;
  /** Hears changes of the realtime flag. */
  onRealtimeChange(listener: () => void): () => void;
  /** A read of the shop database failed: rebuild lost tables (at most once a minute) and load the shop again. */
  reportReplicaFailure(failure: ReplicaFailure): void;
  stop(): void;
}

export function startSyncSession(options: SyncSessionOptions): SyncSession {
  const now = options.now ?? Date.now;
  const scheduler = options.scheduler ?? realScheduler;
  const isOnline = options.isOnline ?? (() => globalThis.navigator?.onLine ?? true);
  const log = options.log ?? ((line: string, error?: unknown) => console.error(line, error));
  const { driver, tenantId, deviceUid } = options;

  const transport = createSyncTransport({
    baseUrl: options.baseUrl,
    deviceUid,
    getAccessToken: options.getAccessToken,
    refresh: options.refresh,
    fetch: options.fetch,
    hub: options.hub,
  });
  const store = createSyncStore({ db: driver, tenantId, now });
  const engine = new SyncEngine({
    store,
    transport,
    attestations: () => attestationCandidates(options.attestationTokens(), tenantId, deviceUid),
    now,
    scheduler,
    random: options.random,
    isOnline,
    maintenance: createMaintenance({
      db: driver,
      tenantId,
      readLockoutMinutes: options.readLockoutMinutes ?? (async () => null),
      now,
    }).run,
    log,
  });
  let connected = false;
  const removeTriggers = installTriggers(engine, {
    events: options.events,
    isHidden: options.isHidden,
    isOnline,
    hearsNotices: () => connected,
    now,
    scheduler,
  });

  const realtimeListeners = new Set<() => void>();
  const socket: RealtimeConnection | null = options.realtime
    ? connectRealtime({
        baseUrl: options.baseUrl,
        getToken: options.getAccessToken,
        tenantId,
        deviceUid,
        scheduler,
        random: options.random,
        onConnectedChange: (value) => {
          if (value === connected) return;
          connected = value;
          for (const listener of realtimeListeners) listener();
        },
        onNotice: () => void engine.sync("realtime"),
        beforeRetry: () => engine.sync("realtime"),
        onDeviceRevoked: options.onDeviceRevoked,
      })
    : null;

  let lastRepairAt: number | null = null;
  void engine.sync("start");

  return {
    engine,
    realtimeConnected: () => connected,
    onRealtimeChange(listener) {
      realtimeListeners.add(listener);
      return () => realtimeListeners.delete(listener);
    },
    reportReplicaFailure(failure) {
      if (lastRepairAt !== null && now() - lastRepairAt < REPAIR_EVERY_MS) return;
      lastRepairAt = now();
      repairLostTables({
        driver,
        tenantId,
        deviceId: deviceUid,
        failure,
        forgetBaseline: () => store.resetCursor(),
        resync: () => {
          engine.resume();
          void engine.sync("local");
        },
      }).catch((error: unknown) => log("[wendrilo] replica repair failed:", error));
    },
    stop() {
      engine.stop();
      removeTriggers();
      socket?.disconnect();
      realtimeListeners.clear();
    },
  };
}
