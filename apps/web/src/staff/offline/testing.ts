// A shop database with staff, through the real doors, and an offline lock on its own IndexedDB and clock,
// for the tests of this area.
import { IDBFactory } from "fake-indexeddb";
import { afterAll, beforeAll } from "vitest";
import type { StatementDriver } from "../../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { FakeClock } from "../../testing/fake-clock";
import { ReplicaDoors } from "../../testing/replica-doors";
import type { DeviceKeys } from "./device-keys";
import { createOfflineLock } from "./offline-lock";
import { createWebDeviceKeys } from "./web-device-keys";

export const SHOP = "SHOP-A";
export const CASHIER = "STAFF-CASHIER";
export const OWNER = "STAFF-OWNER";
export const T0 = Date.parse("2026-03-01T08:00:00.000Z");
export const HOUR = 3_600_000;

/** One harness for the test file. */
export function replicaDoorsForFile(): () => ReplicaDoors {
  let replicas: ReplicaDoors | undefined;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas?.close());
  return () => replicas!;
}

/** A fresh shop database with a cashier and an owner. */
export async function shopWithStaff(replicas: ReplicaDoors): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  await insertRows(db, SHOP, "staff_users", [
    { uid: CASHIER, name: "كاشير", role: "cashier" },
    { uid: OWNER, name: "صاحب المتجر", role: "owner" },
  ]);
  return db;
}

/**
 * An offline lock whose clock and timers the test moves; the device keys are the web view's on the same
 * IndexedDB unless given.
 */
export function lockOnClock(options: { indexedDB?: IDBFactory; keys?: () => Promise<DeviceKeys> } = {}) {
  const clock = new FakeClock();
  clock.now = T0;
  const indexedDB = options.indexedDB ?? new IDBFactory();
  const lock = createOfflineLock({
    indexedDB,
    makeKeys: options.keys ?? (() => createWebDeviceKeys({ indexedDB })),
    now: clock.read,
    timers: clock.scheduler,
  });
  return { clock, lock, indexedDB };
}
