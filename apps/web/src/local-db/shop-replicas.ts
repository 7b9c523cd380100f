// Opening, switching and erasing shop databases. The data layer holds at most
// one shop's database open; an erase that failed is owed and blocks every open
// until it succeeds.
import type { SqliteDriver } from "./driver";
import { ErasureOwedError } from "./errors";
import { createOwedErasures, type StorageSource } from "./owed-erasures";
import type { ShopRepository } from "./repository/shop-repository";
import type { HostKind } from "../platform/host";
import { describeAttempts, isDurable, readReplicaStorage, type ReplicaStorage } from "./storage-mode";
import { tenantTag } from "./tenant-tag";

/** How a host makes and erases its shop database files. */
export interface ReplicaFiles {
  createSqliteDriver(fileName: string): Promise<SqliteDriver>;
  /** Erases a file without opening it, where opening would displace the database in use (the desktop). */
  destroySqliteDatabase?(fileName: string): Promise<void>;
}

/** What the data layer needs of the host runtime. */
export interface ReplicaHost extends ReplicaFiles {
  readonly kind: HostKind;
}

export interface ReplicaHandle {
  repo: ShopRepository;
  driver: SqliteDriver;
  host: HostKind;
  storage: ReplicaStorage;
  opened: { at: number; tablesAtOpen: number | null; seenBefore: boolean; tenantTag: string };
}

export type EraseOutcome = { status: "erased" } | { status: "owed"; reason: string };

export interface ReplicaEnvironment {
  resolveHost(): Promise<ReplicaHost>;
  storage: StorageSource;
  /** The pause before a browser open is retried while another tab may still hold the storage pool. */
  wait?: (ms: number) => Promise<void>;
}

export const shopDatabaseFileName = (shopId: string) => `wendrilo-${shopId}.sqlite3`;

const seenKey = (tag: string) => `wendrilo.replica.seen.${tag}`;

const MEMORY_RETRY_WAITS = [60, 180];

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function countTables(driver: SqliteDriver): Promise<number | null> {
  try {
    const row = await driver.get(`SELECT count(*) AS n FROM "sqlite_master" WHERE "type" = 'table'`);
    return typeof row?.n === "number" ? row.n : null;
  } catch {
    return null;
  }
}

/** The facts a log line about a handle carries. */
export function replicaFacts(storage: ReplicaStorage, opened?: ReplicaHandle["opened"], now = Date.now()): string {
  const base = `rung=${storage.mode} refusals=${describeAttempts(storage.attempts)}`;
  if (!opened) return base;
  const seconds = Math.round((now - opened.at) / 1000);
  return `${base} tablesAtOpen=${opened.tablesAtOpen ?? "?"} seenBefore=${opened.seenBefore} openFor=${seconds}s shop#${opened.tenantTag}`;
}

export function createShopReplicas(env: ReplicaEnvironment) {
  const wait = env.wait ?? sleep;
  const owed = createOwedErasures(env.storage);
  const open = new Map<string, Promise<ReplicaHandle>>();
  /** The opens of `open` that have finished. */
  const ready = new Map<string, ReplicaHandle>();
  let settling: Promise<void> | null = null;

  async function openDriver(host: ReplicaHost, fileName: string): Promise<SqliteDriver> {
    let driver = await host.createSqliteDriver(fileName);
    for (const ms of MEMORY_RETRY_WAITS) {
      if (host.kind !== "web" || driver.persistence !== "memory") break;
      await driver.close().catch(() => undefined);
      await wait(ms);
      driver = await host.createSqliteDriver(fileName);
    }
    return driver;
  }

  function readSeen(tag: string): boolean {
    try {
      return env.storage().getItem(seenKey(tag)) !== null;
    } catch {
      return false;
    }
  }

  async function openNow(shopId: string, deviceId: string): Promise<ReplicaHandle> {
    await settleOwedReplicaErasures();
    // The schema and the repository load with the first open, not with the page.
    const [{ prepareReplica }, { stampLegacyBranchRows }] = await Promise.all([import("./prepare"), import("./branch-stamp")]);
    const host = await env.resolveHost();
    const driver = await openDriver(host, shopDatabaseFileName(shopId));
    const storage = readReplicaStorage(driver, host.kind);
    const tag = tenantTag(shopId);
    const opened = { at: Date.now(), tablesAtOpen: await countTables(driver), seenBefore: readSeen(tag), tenantTag: tag };
    let repo: ShopRepository;
    try {
      repo = await prepareReplica(driver, { tenantId: shopId, deviceId });
    } catch (error) {
      await driver.close().catch(() => undefined);
      throw error;
    }
    await stampLegacyBranchRows(driver).catch(() =>
      console.warn(
        "[wendrilo] replica: the one-shot branch stamp of this device's old rows failed; it is retried at the next open.",
      ),
    );
    if (opened.seenBefore && opened.tablesAtOpen === 0) {
      console.error(
        `[wendrilo] replica: the database this device held for shop#${tag} was EMPTY at open (rung=${storage.mode}, refusals=${describeAttempts(storage.attempts)}); ` +
          (storage.mode === "memory"
            ? "this open is in memory, so the stored one was not read."
            : "it was lost between sessions and is being downloaded again."),
      );
    }
    if (isDurable(storage.mode)) {
      try {
        env.storage().setItem(seenKey(tag), "1");
      } catch {
        console.warn(
          "[wendrilo] replica: could not record that this shop was opened on this device; a later loss of its database would not be announced.",
        );
      }
    }
    return { repo, driver, host: host.kind, storage, opened };
  }

  /** Opens a shop's database; a second request while one is in flight or held gets the same promise. */
  function openShopReplica(shopId: string, deviceId: string): Promise<ReplicaHandle> {
    const held = open.get(shopId);
    if (held) return held;
    const opening = openNow(shopId, deviceId);
    open.set(shopId, opening);
    opening.then(
      (handle) => {
        if (open.get(shopId) === opening) ready.set(shopId, handle);
      },
      () => {
        if (open.get(shopId) === opening) open.delete(shopId);
      },
    );
    return opening;
  }

  /** Closes and forgets every open shop but the one given. */
  async function closeOtherShops(shopId: string): Promise<void> {
    const others = [...open.entries()].filter(([id]) => id !== shopId);
    for (const [id, handle] of others) {
      forget(id);
      await handle.then((h) => h.driver.close()).catch(() => undefined);
    }
  }

  /** The signed-in shop's database, after every other shop's is closed. */
  async function switchToShop(shopId: string, deviceId: string): Promise<ReplicaHandle> {
    await closeOtherShops(shopId);
    return openShopReplica(shopId, deviceId);
  }

  function forget(shopId: string): void {
    open.delete(shopId);
    ready.delete(shopId);
  }

  /**
   * Erases a shop's file, through its open driver when it has one. An open
   * still in flight is waited for only on request: the owed erases run inside
   * an open, which must never wait on itself.
   */
  async function destroyFile(shopId: string, waitForOpen: boolean): Promise<void> {
    let handle = ready.get(shopId);
    const opening = open.get(shopId);
    if (handle || waitForOpen) forget(shopId);
    if (!handle && waitForOpen && opening) handle = await opening.catch(() => undefined);
    if (handle) return handle.driver.destroy();
    const host = await env.resolveHost();
    const fileName = shopDatabaseFileName(shopId);
    if (host.destroySqliteDatabase) return host.destroySqliteDatabase(fileName);
    return (await host.createSqliteDriver(fileName)).destroy();
  }

  async function erase(shopId: string, waitForOpen: boolean): Promise<EraseOutcome> {
    owed.record(shopId);
    try {
      await destroyFile(shopId, waitForOpen);
    } catch (error) {
      const reason = messageOf(error);
      console.warn(`[wendrilo] replica erase: the shop's database was NOT erased — ${reason}`);
      return { status: "owed", reason };
    }
    owed.clear(shopId);
    return { status: "erased" };
  }

  const eraseShopReplica = (shopId: string): Promise<EraseOutcome> => erase(shopId, true);

  async function settle(): Promise<void> {
    for (const id of owed.list()) await erase(id, false);
    const still = owed.list();
    if (still.length > 0) throw new ErasureOwedError(still);
  }

  /** Erases every owed shop database; concurrent callers share one run. */
  function settleOwedReplicaErasures(): Promise<void> {
    if (owed.list().length === 0) return Promise.resolve();
    settling ??= settle().finally(() => {
      settling = null;
    });
    return settling;
  }

  return {
    openShopReplica,
    switchToShop,
    eraseShopReplica,
    settleOwedReplicaErasures,
    /** Records an erase as owed without trying it, for a caller that could not even start one. */
    recordOwedErasure: (shopId: string) => owed.record(shopId),
  };
}

export type ShopReplicas = ReturnType<typeof createShopReplicas>;
