// A till for sync tests: its own harness process and shop database, a sync
// transport to the cloud stand-in, and an engine on a fake clock.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { prepareReplica } from "../local-db/prepare";
import { SyncEngine, type SyncEngineOptions } from "../sync/engine/engine";
import { createSyncStore } from "../sync/engine/sync-store";
import type { SyncStore } from "../sync/engine/store";
import { createSyncTransport, type SyncTransport } from "../sync/transport";
import { FakeClock } from "./fake-clock";
import { ReplicaDoors } from "./replica-doors";

export interface SyncTill {
  db: StatementDriver;
  store: SyncStore;
  transport: SyncTransport;
  engine: SyncEngine;
  clock: FakeClock;
  deviceUid: string;
  close(): Promise<void>;
}

export interface SyncTillOptions extends Partial<Omit<SyncEngineOptions, "store" | "transport">> {
  /** Answers the refresh of a stale token; refuses by default. */
  refresh?: () => Promise<{ accessToken: string }>;
  token?: () => string | null;
  clock?: FakeClock;
}

export async function openSyncTill(h: Harness, deviceUid: string, options: SyncTillOptions = {}): Promise<SyncTill> {
  const replicas = new ReplicaDoors();
  const db = await replicas.open("shop.sqlite3");
  const tenantId = h.demo.tenantUid;
  await prepareReplica(db, { tenantId, deviceId: deviceUid, integrity: "off" });
  const clock = options.clock ?? new FakeClock();
  let token: string | null = await h.tokenFor(deviceUid);
  const transport = createSyncTransport({
    baseUrl: h.cloud.origin,
    deviceUid,
    getAccessToken: options.token ?? (() => token),
    refresh: options.refresh ?? (() => Promise.reject(new Error("no refresh in this test"))),
    fetch: (input, init) => fetch(input, init),
  });
  const store = createSyncStore({ db, tenantId, now: clock.read });
  const engine = new SyncEngine({
    store,
    transport,
    now: clock.read,
    scheduler: clock.scheduler,
    random: () => 0.5,
    isOnline: () => true,
    log: () => undefined,
    ...options,
  });
  return {
    db, store, transport, engine, clock, deviceUid,
    async close() {
      engine.stop();
      token = null;
      await replicas.close();
    },
  };
}

const OUTBOX_INSERT =
  `INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") ` +
  `VALUES (?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX("seq"), 0) + 1 FROM "outbox"))`;

/** Categories written locally with their outbox rows, as the till's writers store them: one transaction. */
export async function writeCategories(db: StatementDriver, tenantId: string, uids: readonly string[], at = "2025-05-01T10:00:00.000Z") {
  await db.transaction(async (tx) => {
    for (const uid of uids) {
      const row = { uid, tenant_id: tenantId, name_ar: `صنف ${uid}`, created_at: at, updated_at: at };
      await tx.run(
        `INSERT INTO "categories" ("uid", "tenant_id", "name_ar", "created_at", "updated_at") VALUES (?, ?, ?, ?, ?)`,
        [uid, tenantId, row.name_ar, at, at],
      );
      await tx.run(OUTBOX_INSERT, [`E-${uid}`, "categories", "insert", uid, JSON.stringify(row), at]);
    }
  });
}

/** Outbox rows as they are, for rows a writer got wrong. */
export async function writeOutboxRows(db: StatementDriver, rows: readonly { uid: string; action?: string; payload: string }[]) {
  await db.transaction(async (tx) => {
    for (const row of rows) {
      await tx.run(OUTBOX_INSERT, [row.uid, "categories", row.action ?? "insert", `R-${row.uid}`, row.payload, "2025-05-01T10:00:00.000Z"]);
    }
  });
}

export const countRows = async (db: StatementDriver, table: string): Promise<number> =>
  Number((await db.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "${table}"`))?.n ?? -1);

/**
 * One stand-in for a test file, reset to a fresh demo shop before each test, and
 * the tills a test opens, closed after it. Each till gets a device id of its own.
 */
export function syncTillsForFile(): { harness: () => Harness; till: (options?: SyncTillOptions) => Promise<SyncTill> } {
  let h: Harness | undefined;
  let tills: SyncTill[] = [];
  let serial = 0;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h?.cloud.close());
  beforeEach(() => h!.reset());
  afterEach(async () => {
    for (const till of tills) await till.close();
    tills = [];
  });
  return {
    harness: () => h!,
    async till(options = {}) {
      const opened = await openSyncTill(h!, `01J${String(process.pid).padStart(8, "0")}${String(++serial).padStart(15, "0")}`, options);
      tills.push(opened);
      return opened;
    },
  };
}
