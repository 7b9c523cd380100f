// A first snapshot of a large shop (50 000 products, 200 000 invoice items, held
// in memory and served page by page) applied through the sync engine and the
// native commands (wendrilo-doors), against the same rows inserted into a copy of
// the same empty file with libsqlite3 directly. Rounds alternate between the two.
import { execFileSync } from "node:child_process";
import { copyFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { createDesktopSqliteDriver } from "../../apps/web/src/local-db/driver";
import { prepareReplica } from "../../apps/web/src/local-db/prepare";
import type { PullAnswer, PushAnswer } from "../../apps/web/src/sync/answers";
import { SyncEngine } from "../../apps/web/src/sync/engine/engine";
import { createSyncStore } from "../../apps/web/src/sync/engine/sync-store";
import type { SyncTransport } from "../../apps/web/src/sync/transport";
import { ReplicaDoors } from "../../apps/web/src/testing/replica-doors";

const ROUNDS = 3;
const PRODUCTS = 50_000;
const ITEMS = 200_000;
const VERSION = 1000;
const SHOP = "shop";
const NOW = "2025-01-01T00:00:00.000Z";

const pad = (i: number) => String(i).padStart(7, "0");
const tables: Record<string, Record<string, unknown>[]> = {
  products: Array.from({ length: PRODUCTS }, (_, i) => ({
    uid: `p${pad(i)}`, tenant_id: SHOP, name_ar: `منتج ${i}`, barcode: `629${String(i).padStart(9, "0")}`,
    cost_price: 60 + (i % 40), created_at: NOW, updated_at: NOW,
  })),
  invoice_items: Array.from({ length: ITEMS }, (_, i) => ({
    uid: `it${pad(i)}`, tenant_id: SHOP, invoice_uid: `inv${pad(Math.floor(i / 4))}`, product_uid: `p${pad(i % PRODUCTS)}`,
    product_name: "منتج", qty: 1, unit_price: 100, total: 100, created_at: NOW, updated_at: NOW,
  })),
};

// The cloud's side, from memory: the manifest, pages after a uid, and nothing to pull afterwards.
const transport: SyncTransport = {
  manifest: async () => ({ version: VERSION, tables: Object.entries(tables).map(([table, rows]) => ({ table, rows: rows.length })) }),
  snapshotPage: async ({ table, limit, after }) => {
    const rows = tables[table] ?? [];
    const start = after ? rows.findIndex((r) => (r.uid as string) > after) : 0;
    const page = start < 0 ? [] : rows.slice(start, start + limit);
    const hasMore = start >= 0 && start + limit < rows.length;
    return { version: VERSION, table, rows: page, hasMore, nextAfter: hasMore ? (page.at(-1)!.uid as string) : null };
  },
  push: async (): Promise<PushAnswer> => ({ applied: 0, duplicates: [], latestVersion: VERSION, rejected: [] }),
  pull: async (): Promise<PullAnswer> => ({ events: [], latestVersion: VERSION, hasMore: false, resyncRequired: false }),
};

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const doors = new ReplicaDoors();
const rowsFile = join(tmpdir(), `wendrilo-sync-bootstrap-${process.pid}.json`);
try {
  const template = await createDesktopSqliteDriver("template.sqlite3", doors.commands);
  await prepareReplica(template, { tenantId: SHOP, deviceId: "bench", integrity: "off" });
  await template.close();
  writeFileSync(rowsFile, JSON.stringify(tables));

  const ours: number[] = [];
  const reference: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const name = `engine-${round}.sqlite3`;
    copyFileSync(doors.filePath("template.sqlite3"), doors.filePath(name));
    const driver = await createDesktopSqliteDriver(name, doors.commands);
    const engine = new SyncEngine({ store: createSyncStore({ db: driver, tenantId: SHOP }), transport, isOnline: () => true });
    const start = performance.now();
    const result = await engine.sync("start");
    ours.push(performance.now() - start);
    const counted = await driver.get<{ n: number }>(`SELECT (SELECT COUNT(*) FROM "products") + (SELECT COUNT(*) FROM "invoice_items") AS "n"`);
    if (!result.ok || counted?.n !== PRODUCTS + ITEMS) throw new Error(`the engine's bootstrap failed: ${JSON.stringify(result)} ${counted?.n}`);
    engine.stop();
    await driver.close();

    const direct = doors.filePath(`direct-${round}.sqlite3`);
    copyFileSync(doors.filePath("template.sqlite3"), direct);
    const answer = execFileSync("python3", [fileURLToPath(new URL("./direct.py", import.meta.url)), direct, rowsFile], { encoding: "utf8" });
    reference.push((JSON.parse(answer) as { ms: number }).ms);
    console.log(`round ${round + 1}: engine ${ours.at(-1)!.toFixed(0)} ms, direct ${reference.at(-1)!.toFixed(0)} ms`);
  }

  const a = median(ours);
  const b = median(reference);
  console.log(`${PRODUCTS} products and ${ITEMS} invoice items, pages of 500, ${ROUNDS} rounds each (median ms)`);
  console.log(`RATIO sync_bootstrap_ms ${a.toFixed(0)} ${b.toFixed(0)} ${(a / b).toFixed(2)}`);
} finally {
  rmSync(rowsFile, { force: true });
  await doors.close();
}
