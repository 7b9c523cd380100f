// Crash safety of the sale posting: posts sales through the real wendrilo-doors and kills the harness
// (SIGKILL) at a random statement of each posting, or just after COMMIT's answer. After each restart on
// the same file every sale must be whole or absent, no number may repeat, the next sale must post, and a
// cart that was restored must be posted once. Prints the trials and what became of them.
//   npx tsx apps/web/scripts/crash-posting.ts [trials] [seed]
import { spawn, type ChildProcessByStdio } from "node:child_process";
import type { Readable, Writable } from "node:stream";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { createDesktopSqliteDriver, type SqliteDriver } from "../src/local-db/driver";
import { OPEN_CART_KEY } from "../src/local-db/repository/record-sale";
import { createShopRepository } from "../src/local-db/repository/shop-repository";
import type { SaleRequest } from "../src/local-db/repository/sale-request";
import { insertRows } from "../src/local-db/testing/shop-fixture";
import { applySchema } from "../src/local-db/reconcile";
import { SECRET_COLUMNS } from "../src/local-db/replica-ddl.generated";
import { replicaStatements } from "../src/local-db/schema/statements";
import { createDesktopCommands } from "../src/platform/desktop/commands";
import { createInvokeCommand } from "../src/platform/desktop/invoke-command";
import { doorsPath } from "../src/testing/doors";

const SHOP = "shop-crash";
const DEVICE = "dev-ab12";
const FILE = "wendrilo-crash.sqlite3";
const SAR = (amount: number) => ({ amount, currency: "SAR" as const });
const POSTED = ["invoices", "invoice_items", "stock_movements", "invoice_payments", "vouchers", "loyalty_transactions"];

export interface CrashReport {
  trials: number;
  committed: number;
  rolledBack: number;
  lost: number;
  duplicated: number;
  /** Broken promises found after a restart: a half sale, an event without its row, a number twice, ... */
  violations: string[];
}

/** One harness process; killing it rejects whatever it still owed. */
class Harness {
  private readonly child: ChildProcessByStdio<Writable, Readable, null>;
  private readonly waiting = new Map<number, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  private nextId = 1;
  private dead = false;
  /** Called before each command is sent; answering true kills the process once the command is on its way. */
  beforeSend: (() => boolean) | undefined;

  constructor(dataHome: string) {
    this.child = spawn(doorsPath, [], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ["pipe", "pipe", "ignore"] });
    createInterface({ input: this.child.stdout }).on("line", (line) => {
      const { id, ok, value, error } = JSON.parse(line) as { id: number; ok: boolean; value?: unknown; error?: unknown };
      const waiter = this.waiting.get(id);
      this.waiting.delete(id);
      if (ok) waiter?.resolve(value);
      else waiter?.reject(error);
    });
    // Writes to a process just killed fail; its pending calls are rejected below.
    this.child.stdin.on("error", () => undefined);
    this.child.once("exit", () => {
      this.dead = true;
      for (const waiter of this.waiting.values()) waiter.reject({ code: "IPC_FAILED", message: "the harness died" });
      this.waiting.clear();
    });
  }

  invoke = (cmd: string, args?: unknown): Promise<unknown> => {
    if (this.dead) return Promise.reject({ code: "IPC_FAILED", message: "the harness is dead" });
    const id = this.nextId++;
    const answer = new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
    this.child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    if (this.beforeSend?.()) this.kill();
    return answer;
  };

  kill(): void {
    this.dead = true;
    this.child.kill("SIGKILL");
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    if (!this.dead) this.child.stdin.end();
    await exited;
  }

  open(): Promise<SqliteDriver> {
    return createDesktopSqliteDriver(FILE, createDesktopCommands(createInvokeCommand((cmd, args) => this.invoke(cmd, args))));
  }
}

/** A sale of the trial: milk drawn from batches, a quick item, points and a donation, marked by its notes. */
function saleOf(trial: number): SaleRequest {
  return {
    lines: [
      { productUid: "milk", productName: "milk", unitUid: "m1", unitName: "piece", qty: 2, unitPrice: SAR(500), costPrice: SAR(300), discount: SAR(0) },
      { productUid: null, productName: "bag", unitUid: null, unitName: null, qty: 1, unitPrice: SAR(50), costPrice: SAR(0), discount: SAR(0) },
    ],
    payments: [{ method: "cash", amount: SAR(1100) }],
    currency: "SAR",
    discount: SAR(0),
    tax: SAR(0),
    customerUid: "cust",
    loyalty: { customerUid: "cust", earnPoints: 10, burnPoints: 0 },
    donation: { amount: SAR(50), partnerName: "charity", partnerId: null },
    notes: `trial-${trial}`,
    allowExpired: true,
  };
}

async function setUp(dataHome: string): Promise<void> {
  const harness = new Harness(dataHome);
  const db = await harness.open();
  await db.transaction((tx) => applySchema(tx, replicaStatements(), { withheldColumns: SECRET_COLUMNS }));
  await insertRows(db, SHOP, "products", [{ uid: "milk", name_ar: "milk" }]);
  await insertRows(db, SHOP, "product_units", [{ uid: "m1", product_uid: "milk", unit_name: "piece" }]);
  await insertRows(db, SHOP, "product_batches", [
    { uid: "A", product_uid: "milk", batch_number: "A", expiry_date: "2099-01-01", received_at: "2024-01-01" },
    { uid: "B", product_uid: "milk", batch_number: "B", expiry_date: null, received_at: "2024-01-01" },
  ]);
  await insertRows(db, SHOP, "stock_movements", [
    { uid: "in-A", product_uid: "milk", qty_delta: 150, reason: "receive", batch_uid: "A" },
    { uid: "in-B", product_uid: "milk", qty_delta: 150, reason: "receive", batch_uid: "B" },
  ]);
  await harness.stop();
}

const count = async (db: SqliteDriver, sql: string, params: unknown[] = []): Promise<number> =>
  Number((await db.get<{ n: number }>(`SELECT (${sql}) AS "n"`, params as never[]))?.n ?? -1);

/** What a restarted file must hold whatever the crash interrupted. */
async function check(db: SqliteDriver, trial: number): Promise<string[]> {
  const broken: string[] = [];
  const expect = async (what: string, sql: string, wanted = 0) => {
    const n = await count(db, sql);
    if (n !== wanted) broken.push(`trial ${trial}: ${what} (${n})`);
  };
  await expect("invoice numbers repeat", `SELECT COUNT(*) - COUNT(DISTINCT "invoice_number") FROM "invoices"`);
  await expect("items without their invoice", `SELECT COUNT(*) FROM "invoice_items" WHERE "invoice_uid" NOT IN (SELECT "uid" FROM "invoices")`);
  await expect("payments without their invoice", `SELECT COUNT(*) FROM "invoice_payments" WHERE "invoice_uid" NOT IN (SELECT "uid" FROM "invoices")`);
  await expect("sale movements without their invoice", `SELECT COUNT(*) FROM "stock_movements" WHERE "ref_type" = 'invoice' AND "ref_uid" NOT IN (SELECT "uid" FROM "invoices")`);
  await expect("points without their invoice", `SELECT COUNT(*) FROM "loyalty_transactions" WHERE "invoice_uid" NOT IN (SELECT "uid" FROM "invoices")`);
  await expect("vouchers without their invoice", `SELECT COUNT(*) FROM "vouchers" WHERE "notes" NOT IN (SELECT "invoice_number" FROM "invoices")`);
  await expect(
    "invoices missing a part",
    `SELECT COUNT(*) FROM "invoices" AS i WHERE (SELECT COUNT(*) FROM "invoice_items" WHERE "invoice_uid" = i."uid") <> 2 ` +
      `OR (SELECT COUNT(*) FROM "invoice_payments" WHERE "invoice_uid" = i."uid") <> 1 ` +
      `OR (SELECT TOTAL("qty_delta") FROM "stock_movements" WHERE "ref_uid" = i."uid") <> -2 ` +
      `OR (SELECT COUNT(*) FROM "loyalty_transactions" WHERE "invoice_uid" = i."uid") <> 1 ` +
      `OR (SELECT COUNT(*) FROM "vouchers" WHERE "notes" = i."invoice_number") <> 1`,
  );
  for (const table of POSTED) {
    const rows = table === "stock_movements" ? `"${table}" AS t WHERE t."reason" = 'sale'` : `"${table}" AS t`;
    await expect(
      `${table} rows without exactly one event`,
      `SELECT COUNT(*) FROM ${rows}${rows.includes("WHERE") ? " AND" : " WHERE"} (SELECT COUNT(*) FROM "outbox" AS o ` +
        `WHERE o."table_name" = '${table}' AND o."row_uid" = t."uid" AND o."action" = 'insert') <> 1`,
    );
    await expect(
      `${table} events without their row`,
      `SELECT COUNT(*) FROM "outbox" AS o WHERE o."table_name" = '${table}' AND NOT EXISTS (SELECT 1 FROM "${table}" AS t WHERE t."uid" = o."row_uid")`,
    );
  }
  return broken;
}

/** Posts the cart left open by the crash, as the till restores and sells it; answers its trial. */
async function postRestored(db: SqliteDriver): Promise<number | null> {
  const saved = await db.get<{ value: string }>(`SELECT "value" FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY]);
  if (!saved) return null;
  const trial = (JSON.parse(saved.value) as { trial: number }).trial;
  await createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(saleOf(trial));
  return trial;
}

export async function runCrashTrials(trials = 200, seed = 1): Promise<CrashReport> {
  let random = seed >>> 0 || 1;
  const next = () => ((random = (Math.imul(random, 1103515245) + 12345) >>> 0) / 2 ** 32);
  const dataHome = mkdtempSync(join(tmpdir(), "wendrilo-crash-"));
  const report: CrashReport = { trials, committed: 0, rolledBack: 0, lost: 0, duplicated: 0, violations: [] };
  try {
    await setUp(dataHome);
    let statements = 0;
    // Each restart serves the checks of one trial and then the next trial.
    let harness = new Harness(dataHome);
    let db = await harness.open();
    for (let trial = 0; trial < trials; trial++) {
      await postRestored(db);
      await db.run(`INSERT INTO "meta" ("key", "value") VALUES (?, ?)`, [OPEN_CART_KEY, JSON.stringify({ trial })]);
      const repository = createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE });
      // The first trial runs whole to learn how many statements a posting sends; later ones die at one of
      // them, or just after COMMIT's answer.
      const killAt = trial === 0 ? Infinity : Math.floor(next() * (statements + 1));
      let sent = 0;
      harness.beforeSend = () => sent++ === killAt;
      let answered = false;
      try {
        await repository.recordSale(saleOf(trial));
        answered = true;
      } catch {
        // The harness died under the posting.
      }
      if (trial === 0) statements = sent;
      harness.kill();
      await harness.stop();

      harness = new Harness(dataHome);
      db = await harness.open();
      const found = await count(db, `SELECT COUNT(*) FROM "invoices" WHERE "notes" = ?`, [`trial-${trial}`]);
      if (found === 1) report.committed += 1;
      if (found === 0) report.rolledBack += 1;
      if (found === 0 && answered) report.lost += 1;
      if (found > 1) report.duplicated += 1;
      report.violations.push(...(await check(db, trial)));
      const cartLeft = await count(db, `SELECT COUNT(*) FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY]);
      if (cartLeft !== (found === 0 ? 1 : 0)) report.violations.push(`trial ${trial}: the open cart ${cartLeft ? "survived its sale" : "went without its sale"}`);
    }
    // The last restored cart sells, and then every trial has been sold exactly once.
    await postRestored(db);
    const once = await count(db, `SELECT COUNT(*) FROM (SELECT "notes" FROM "invoices" GROUP BY "notes" HAVING COUNT(*) = 1)`);
    if (once !== trials) report.violations.push(`${trials - once} trials were not sold exactly once in the end`);
    report.violations.push(...(await check(db, trials)));
    await harness.stop();
  } finally {
    rmSync(dataHome, { recursive: true, force: true });
  }
  return report;
}

export function printReport(report: CrashReport): void {
  console.log(`trials ${report.trials}`);
  console.log(`committed ${report.committed}`);
  console.log(`rolled back ${report.rolledBack}`);
  console.log(`lost ${report.lost}`);
  console.log(`duplicated ${report.duplicated}`);
  for (const violation of report.violations) console.log(`violation: ${violation}`);
}

if (process.argv[1]?.endsWith("crash-posting.ts")) {
  const [trials, seed] = process.argv.slice(2).map(Number);
  const report = await runCrashTrials(trials || 200, seed || Date.now() % 2 ** 31);
  printReport(report);
  process.exit(report.lost === 0 && report.duplicated === 0 && report.violations.length === 0 ? 0 : 1);
}
