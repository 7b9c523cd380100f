// The front end's data path against SQLite itself: a shop database with 50 000
// products and 200 000 invoice items is built through the desktop driver, then a
// barcode lookup, a name search and a 10-statement sale transaction are timed
// through the native commands (wendrilo-doors) and, on a copy of the same file,
// directly on SQLite in one process.
import { execFileSync } from "node:child_process";
import { copyFileSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { createDesktopSqliteDriver, type SqliteDriver } from "../../apps/web/src/local-db/driver";
import { prepareReplica } from "../../apps/web/src/local-db/prepare";
import { ReplicaDoors } from "../../apps/web/src/testing/replica-doors";

const ROUNDS = 2000;
const PRODUCTS = 50_000;
const ITEMS = 200_000;
const NOW = "2025-01-01T00:00:00.000Z";
const workloadPath = fileURLToPath(new URL("./workload.json", import.meta.url));
const sql = JSON.parse(readFileSync(workloadPath, "utf8")) as Record<string, string>;

async function fill(driver: SqliteDriver): Promise<void> {
  const batch = 5000;
  for (let start = 0; start < PRODUCTS; start += batch) {
    await driver.transaction(async (tx) => {
      for (let i = start; i < start + batch; i++) {
        await tx.run(
          `INSERT INTO "products" ("uid", "tenant_id", "name_ar", "barcode", "created_at", "updated_at") VALUES (?, 'shop', ?, ?, ?, ?)`,
          [`p${i}`, `منتج ${i}`, `629${String(i).padStart(9, "0")}`, NOW, NOW],
        );
      }
    });
  }
  for (let start = 0; start < ITEMS; start += batch) {
    await driver.transaction(async (tx) => {
      await tx.run(sql.invoice as string, [`inv${start}`, "shop", `N-${start}`, 0, NOW, NOW, NOW]);
      for (let i = start; i < start + batch; i++) {
        const product = `p${i % PRODUCTS}`;
        await tx.run(sql.item as string, [`it${i}`, "shop", `inv${start}`, product, "منتج", 1, 100, 100, NOW, NOW]);
      }
    });
  }
}

async function timed(step: (i: number) => Promise<unknown>): Promise<number> {
  const start = performance.now();
  for (let i = 0; i < ROUNDS; i++) await step(i);
  return ((performance.now() - start) / ROUNDS) * 1000;
}

async function sale(driver: SqliteDriver, i: number): Promise<void> {
  const invoice = `bench-doors-${i}`;
  await driver.transaction(async (tx) => {
    await tx.run(sql.invoice as string, [invoice, "shop", `B-${i}`, 1000, NOW, NOW, NOW]);
    for (let line = 0; line < 6; line++) {
      await tx.run(sql.item as string, [`${invoice}-${line}`, "shop", invoice, `p${line}`, "منتج", 1, 100, 100, NOW, NOW]);
    }
    await tx.run(sql.payment as string, [`${invoice}-pay`, "shop", invoice, 1000, NOW, NOW]);
    await tx.run(sql.movement as string, [`${invoice}-mv`, "shop", "p1", -1, NOW]);
    await tx.run(sql.outbox as string, [`${invoice}-ev`, "invoices", "insert", invoice, "{}", NOW]);
  });
}

const doors = new ReplicaDoors();
try {
  const driver = await createDesktopSqliteDriver("wendrilo-bench.sqlite3", doors.commands);
  await prepareReplica(driver, { tenantId: "shop", deviceId: "bench" });
  const built = performance.now();
  await fill(driver);
  console.log(`built ${PRODUCTS} products and ${ITEMS} invoice items through the driver in ${((performance.now() - built) / 1000).toFixed(1)} s`);
  await driver.close();
  const copy = doors.filePath("wendrilo-direct.sqlite3");
  copyFileSync(doors.filePath("wendrilo-bench.sqlite3"), copy);

  const again = await createDesktopSqliteDriver("wendrilo-bench.sqlite3", doors.commands);
  const throughDoors = {
    barcode: await timed((i) => again.all(sql.barcode as string, ["shop", `629${String((i * 7919) % PRODUCTS).padStart(9, "0")}`])),
    name: await timed((i) => again.all(sql.name as string, ["shop", `منتج ${(i * 31) % 1000}%`])),
    sale: await timed((i) => sale(again, i)),
  };
  const direct = JSON.parse(
    execFileSync("python3", [fileURLToPath(new URL("./direct.py", import.meta.url)), copy, String(ROUNDS), workloadPath], { encoding: "utf8" }),
  ) as typeof throughDoors;

  console.log(`${ROUNDS} rounds each; microseconds per operation (driver through wendrilo-doors / SQLite directly = ratio)`);
  for (const key of ["barcode", "name", "sale"] as const) {
    const label = { barcode: "product by barcode", name: "products by name prefix", sale: "10-statement sale transaction" }[key];
    console.log(`${label.padEnd(32)} ${throughDoors[key].toFixed(1).padStart(9)} / ${direct[key].toFixed(1).padStart(9)} = ${(throughDoors[key] / direct[key]).toFixed(1)}x`);
  }
} finally {
  await doors.close();
}
