// Builds the shop file the page-level benchmarks run on: the real schema,
// 50 000 products (the first 1000 with a unit, two dated batches and their
// received stock) and 20 000 past sales of 10 lines (200 000 invoice items), written
// through the desktop driver and the native commands; then copies it for the
// reference. Usage: build-shop.mts <folder> (the folder becomes XDG_DATA_HOME).
import { copyFileSync, mkdirSync, renameSync } from "node:fs";
import { join } from "node:path";
import { createDesktopSqliteDriver, type SqliteDriver } from "../../apps/web/src/local-db/driver";
import { prepareReplica } from "../../apps/web/src/local-db/prepare";
import { ReplicaDoors } from "../../apps/web/src/testing/replica-doors";

const PRODUCTS = 50_000;
const BATCHED = 1000;
const SALES = 20_000;
const LINES = 10;
const NOW = "2025-01-01T00:00:00.000Z";
const FILE = "wendrilo-bench.sqlite3";

type Statement = [string, unknown[]];

// Statements that do not depend on each other go together, a chunk at a time.
async function write(driver: SqliteDriver, statements: Iterable<Statement>): Promise<void> {
  let chunk: Statement[] = [];
  const flush = () =>
    driver.transaction((tx) => Promise.all(chunk.map(([sql, params]) => tx.run(sql, params as never[]))));
  for (const statement of statements) {
    chunk.push(statement);
    if (chunk.length === 5000) {
      await flush();
      chunk = [];
    }
  }
  if (chunk.length > 0) await flush();
}

function* products(): Generator<Statement> {
  for (let i = 0; i < PRODUCTS; i++) {
    yield [
      `INSERT INTO "products" ("uid", "tenant_id", "name_ar", "barcode", "cost_price", "created_at", "updated_at") VALUES (?, 'shop', ?, ?, ?, ?, ?)`,
      [`p${i}`, `منتج ${i}`, `629${String(i).padStart(9, "0")}`, 60 + (i % 40), NOW, NOW],
    ];
  }
  for (let i = 0; i < BATCHED; i++) {
    yield [
      `INSERT INTO "product_units" ("uid", "tenant_id", "product_uid", "unit_name", "conversion_factor", "price_retail", "is_base_unit", "is_default", "created_at", "updated_at") VALUES (?, 'shop', ?, 'حبة', 1, 100, 1, 1, ?, ?)`,
      [`u${i}`, `p${i}`, NOW, NOW],
    ];
    for (const b of [0, 1]) {
      yield [
        `INSERT INTO "product_batches" ("uid", "tenant_id", "product_uid", "batch_number", "expiry_date", "received_at", "created_at", "updated_at") VALUES (?, 'shop', ?, ?, ?, ?, ?, ?)`,
        [`b${i}-${b}`, `p${i}`, `L${b}`, `2026-0${b + 3}-01`, NOW, NOW, NOW],
      ];
      yield [
        `INSERT INTO "stock_movements" ("uid", "tenant_id", "product_uid", "qty_delta", "reason", "batch_uid", "created_at") VALUES (?, 'shop', ?, 100000, 'receipt', ?, ?)`,
        [`r${i}-${b}`, `p${i}`, `b${i}-${b}`, NOW],
      ];
    }
  }
}

function* sales(): Generator<Statement> {
  for (let s = 0; s < SALES; s++) {
    yield [
      `INSERT INTO "invoices" ("uid", "tenant_id", "invoice_number", "total", "currency", "sold_at", "created_at", "updated_at") VALUES (?, 'shop', ?, 1000, 'SAR', ?, ?, ?)`,
      [`inv${s}`, `N-${s}`, NOW, NOW, NOW],
    ];
    for (let line = 0; line < LINES; line++) {
      const item = s * LINES + line;
      yield [
        `INSERT INTO "invoice_items" ("uid", "tenant_id", "invoice_uid", "product_uid", "product_name", "qty", "unit_price", "total", "created_at", "updated_at") VALUES (?, 'shop', ?, ?, 'منتج', 1, 100, 100, ?, ?)`,
        [`it${item}`, `inv${s}`, `p${(item * 7919) % PRODUCTS}`, NOW, NOW],
      ];
    }
  }
}

const folder = process.argv[2];
if (!folder) throw new Error("usage: build-shop.mts <folder>");
const doors = new ReplicaDoors();
try {
  const driver = await createDesktopSqliteDriver(FILE, doors.commands);
  await prepareReplica(driver, { tenantId: "shop", deviceId: "bench" });
  const started = performance.now();
  await write(driver, products());
  await write(driver, sales());
  await driver.close();
  console.log(
    `built ${PRODUCTS} products and ${SALES * LINES} invoice items through the driver in ${((performance.now() - started) / 1000).toFixed(1)} s`,
  );
  const target = join(folder, "com.wendrilo.till");
  mkdirSync(target, { recursive: true });
  renameSync(doors.filePath(FILE), join(target, FILE));
  copyFileSync(join(target, FILE), join(folder, "reference.sqlite3"));
} finally {
  await doors.close();
}
