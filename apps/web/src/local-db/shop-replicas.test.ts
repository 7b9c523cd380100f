import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { repairLostTables } from "./replica-repair";
import { MemoryStorage } from "../testing/memory-storage";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { stampLegacyBranchRows } from "./branch-stamp";
import { createDesktopSqliteDriver, destroyDesktopDatabase, DriverClosedError, type SqliteDriver } from "./driver";
import { ErasureOwedError } from "./errors";
import { classifyReplicaFailure } from "./failure";
import { readMeta } from "./meta";
import { prepareReplica } from "./prepare";
import { createShopReplicas, type ReplicaHandle, type ReplicaHost, type ShopReplicas } from "./shop-replicas";

const ready = await replicaDoorsReady();

const OWED_KEY = "wendrilo.replica.erase-owed.v1";

describe.skipIf(!ready)("shop databases through the real commands", () => {
  let doors: ReplicaDoors;
  let storage: MemoryStorage;
  let replicas: ShopReplicas;
  let host: ReplicaHost;

  beforeEach(() => {
    doors = new ReplicaDoors();
    storage = new MemoryStorage();
    host = {
      kind: "desktop",
      createSqliteDriver: (fileName) => createDesktopSqliteDriver(fileName, doors.commands),
      destroySqliteDatabase: (fileName) => destroyDesktopDatabase(fileName, doors.commands),
    };
    replicas = createShopReplicas({ resolveHost: async () => host, storage: () => storage });
  });
  afterEach(() => doors.close());

  const sha256 = (path: string) => createHash("sha256").update(readFileSync(path)).digest("hex");

  it("refuses another shop's file before writing a byte of it", async () => {
    const t1 = await replicas.openShopReplica("t1", "dev-1");
    await t1.driver.close();
    const file = doors.filePath("wendrilo-t2.sqlite3");
    copyFileSync(doors.filePath("wendrilo-t1.sqlite3"), file);
    expect(readFileSync(file)[18]).toBe(2); // the copy is already a WAL database
    const before = sha256(file);

    await expect(replicas.openShopReplica("t2", "dev-1")).rejects.toThrow(
      "replica is bound to tenant t1 and cannot be reopened as t2; use a separate database file per tenant",
    );
    expect(sha256(file)).toBe(before);
  });

  it("opens a shop once for concurrent requests, records the device and marks the shop as seen", async () => {
    const [first, second] = await Promise.all([
      replicas.openShopReplica("shop-a", "dev-1"),
      replicas.openShopReplica("shop-a", "dev-1"),
    ]);
    expect(second).toBe(first);
    expect(doors.count("wendrilo_db_open")).toBe(1);
    expect(first.storage).toEqual({ mode: "native", attempts: [] });
    expect(first.opened).toMatchObject({ tablesAtOpen: 0, seenBefore: false, tenantTag: "8081cd57" });
    expect(await readMeta(first.driver, "device_id")).toBe("dev-1");
    expect(await first.repo.getMeta("tenant_id")).toBe("shop-a");
    expect(storage.items.get("wendrilo.replica.seen.8081cd57")).toBe("1");
  });

  it("closes the open shop before opening the next", async () => {
    const a = await replicas.switchToShop("shop-a", "dev-1");
    await replicas.switchToShop("shop-b", "dev-1");
    const order = doors.calls.map((call) => call.command).filter((c) => c === "wendrilo_db_open" || c === "wendrilo_db_close");
    expect(order).toEqual(["wendrilo_db_open", "wendrilo_db_close", "wendrilo_db_open"]);
    await expect(a.driver.all(`SELECT 1`)).rejects.toBeInstanceOf(DriverClosedError);
  });

  it("stamps old rows with the shop's branch once and records how many", async () => {
    const driver = await createDesktopSqliteDriver("wendrilo-s.sqlite3", doors.commands);
    await prepareReplica(driver, { tenantId: "s", deviceId: "dev-1" });
    const times = `'2024-01-01T00:00:00.000Z'`;
    for (const [uid, branch] of [["i1", null], ["i2", null], ["i3", "b9"]] as const) {
      await driver.run(
        `INSERT INTO "invoices" ("uid", "tenant_id", "invoice_number", "currency", "sold_at", "created_at", "updated_at", "branch_uid") VALUES (?, 's', ?, 'SAR', ${times}, ${times}, ${times}, ?)`,
        [uid, uid, branch],
      );
    }
    await driver.run(
      `INSERT INTO "shifts" ("uid", "tenant_id", "staff_uid", "opened_at", "created_at", "updated_at") VALUES ('s1', 's', 'st', ${times}, ${times}, ${times})`,
    );

    expect(await stampLegacyBranchRows(driver)).toEqual({ ranNow: true, rowsStamped: 3 });
    expect(await stampLegacyBranchRows(driver)).toEqual({ ranNow: false, rowsStamped: 0 });
    expect(await readMeta(driver, "branch.legacy_rows_stamped")).toBe("3");
    const branches = await driver.all(`SELECT "uid", "branch_uid" FROM "invoices" ORDER BY "uid"`);
    expect(branches).toEqual([
      { uid: "i1", branch_uid: "s" },
      { uid: "i2", branch_uid: "s" },
      { uid: "i3", branch_uid: "b9" },
    ]);
  });

  describe("lost tables", () => {
    const lostInvoices = async (driver: SqliteDriver) => {
      const error = await driver.all(`SELECT * FROM "invoices"`).then(
        () => undefined,
        (e: unknown) => e,
      );
      return classifyReplicaFailure(error);
    };

    it("rebuilds the schema when declared tables went missing, and logs what was lost", async () => {
      const { driver } = await replicas.openShopReplica("shop-a", "dev-1");
      for (const table of ["invoices", "invoice_items", "shifts"]) await driver.exec(`DROP TABLE "${table}"`);
      const failure = await lostInvoices(driver);
      expect(failure).toMatchObject({ kind: "lost", table: "invoices" });

      const log = vi.fn();
      const forgetBaseline = vi.fn(async () => undefined);
      const resync = vi.fn();
      const request = { driver, tenantId: "shop-a", deviceId: "dev-1", failure: failure!, forgetBaseline, resync, log, facts: "rung=native" };
      expect(await repairLostTables(request)).toEqual({ repaired: true, missing: ["invoices", "invoice_items", "shifts"] });
      expect(log.mock.calls).toEqual([
        [expect.stringMatching(/^\[wendrilo\] replica LOST 3 of 70 \(invoices, invoice_items, shifts\); rebuilding\. .*no such table: invoices \[pages=\d+ objects=\d+ rung=native\]$/)],
      ]);
      expect(forgetBaseline).toHaveBeenCalledOnce();
      expect(resync).toHaveBeenCalledOnce();
      expect(await driver.all(`SELECT * FROM "invoices"`)).toEqual([]);

      expect(await repairLostTables(request)).toEqual({ repaired: false, reason: "no_table_missing" });
      expect(log).toHaveBeenLastCalledWith(expect.stringMatching(/^\[wendrilo\] replica: no table missing after: .*no such table: invoices$/));
    });

    it.each([
      ["no such table: nonsense", "table_not_declared"],
      ['no such table: "products"', "table_present"],
    ])("does not rebuild for %j while tables are missing (%s)", async (raw, reason) => {
      const { driver } = await replicas.openShopReplica("shop-a", "dev-1");
      await driver.exec(`DROP TABLE "shifts"`);
      const failure = classifyReplicaFailure(new Error(`local database error: ${raw}`))!;
      const outcome = await repairLostTables({
        driver, tenantId: "shop-a", deviceId: "dev-1", failure, forgetBaseline: async () => undefined, resync: () => undefined, log: () => undefined,
      });
      expect(outcome).toEqual({ repaired: false, reason });
    });
  });

  it("keeps a failed erase owed and blocks every open until it succeeds", async () => {
    const blocker = doors.filePath("wendrilo-gone.sqlite3-journal");
    mkdirSync(blocker, { recursive: true });
    writeFileSync(join(blocker, "keep"), "x");

    expect(await replicas.eraseShopReplica("gone")).toEqual({ status: "owed", reason: expect.stringContaining("cannot erase") });
    expect(storage.items.get(OWED_KEY)).toBe(`["gone"]`);
    const refusal = await replicas.openShopReplica("shop-a", "dev-1").catch((e: unknown) => e);
    expect(refusal).toBeInstanceOf(ErasureOwedError);
    expect((refusal as ErasureOwedError).owed).toEqual(["gone"]);
    expect(doors.count("wendrilo_db_open")).toBe(0);

    rmSync(blocker, { recursive: true });
    await replicas.openShopReplica("shop-a", "dev-1");
    expect(storage.items.has(OWED_KEY)).toBe(false);
  });

  it("erases the owed shops, the one being opened among them, before opening it", async () => {
    const stale = await replicas.openShopReplica("shopX", "dev-1");
    await stale.repo.setMeta("left", "behind");
    await replicas.switchToShop("shopY", "dev-1");
    await replicas.switchToShop("other", "dev-1");
    const fresh = createShopReplicas({ resolveHost: async () => host, storage: () => storage });
    storage.items.set(OWED_KEY, `["shopY","shopX"]`);

    const opened = await Promise.race([
      fresh.openShopReplica("shopX", "dev-1"),
      new Promise((_, reject) => setTimeout(() => reject(new Error("the open waited on its own erase")), 10_000)),
    ]);
    expect(storage.items.has(OWED_KEY)).toBe(false);
    expect(() => readFileSync(doors.filePath("wendrilo-shopY.sqlite3"))).toThrow(/ENOENT/);
    expect(await (opened as ReplicaHandle).repo.getMeta("left")).toBeNull();
  }, 30_000);

  it("erases the open shop's database through its own driver", async () => {
    await replicas.openShopReplica("shop-a", "dev-1");
    expect(await replicas.eraseShopReplica("shop-a")).toEqual({ status: "erased" });
    expect(() => readFileSync(doors.filePath("wendrilo-shop-a.sqlite3"))).toThrow(/ENOENT/);
    const reopened = await replicas.openShopReplica("shop-a", "dev-1");
    expect(reopened.opened).toMatchObject({ tablesAtOpen: 0, seenBefore: true });
  });
});
