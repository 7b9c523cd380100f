// The overview and products report tabs for a year over the benchmark shop (20 000 sales, 200 000 invoice
// items), read through the reports controller, the desktop driver and the native commands (wendrilo-doors),
// against the very statements they send run through libsqlite3 directly on a copy of the same file. Rounds
// alternate between the two. Usage: bench.mts <shop folder built by bench/replica-data/build-shop.mts>.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { periodOfDays } from "../../apps/web/src/reports/period";
import { createReportsController } from "../../apps/web/src/reports/reports-controller";
import { staffRights } from "../../apps/web/src/staff/rights";
import { ReplicaDoors } from "../../apps/web/src/testing/replica-doors";

const ROUNDS = 5;
const FILE = "wendrilo-reports.sqlite3";
const YEAR = periodOfDays("2025-01-01", "2025-12-31")!;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const folder = process.argv[2];
if (!folder) throw new Error("usage: bench.mts <shop folder>");
const doors = new ReplicaDoors();
const statementsFile = join(tmpdir(), `wendrilo-reports-bench-${process.pid}.json`);
const direct = join(tmpdir(), `wendrilo-reports-bench-${process.pid}.sqlite3`);
try {
  mkdirSync(dirname(doors.filePath(FILE)), { recursive: true });
  copyFileSync(join(folder, "reference.sqlite3"), doors.filePath(FILE));
  copyFileSync(join(folder, "reference.sqlite3"), direct);
  const db = await doors.open(FILE);
  const reports = createReportsController({
    db,
    tenantId: "shop",
    tax: { ratePercent: 15, inclusive: true },
    currency: "SAR",
    rights: staffRights(null),
    viewer: { staffUid: null, deviceId: "bench", now: () => new Date(), newUid: () => "bench" },
  });
  const both = async () => {
    const overview = await reports.load("overview", YEAR, null);
    const products = await reports.load("products", YEAR, null);
    if (overview.kind !== "overview" || products.kind !== "products") throw new Error("the tabs did not load");
    return { invoices: overview.figures.invoiceCount, products: products.figures.products.length };
  };

  // The statements the two tabs send, recorded once, are what the reference runs.
  const first = doors.calls.length;
  const loaded = await both();
  const statements = doors.calls
    .slice(first)
    .filter((call) => call.command === "wendrilo_db_select")
    .map((call) => ({ sql: call.args!.sql, params: call.args!.params }));
  writeFileSync(statementsFile, JSON.stringify(statements));

  const ours: number[] = [];
  const reference: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = performance.now();
    await both();
    ours.push(performance.now() - start);
    const answer = execFileSync("python3", [fileURLToPath(new URL("./direct.py", import.meta.url)), direct, statementsFile], { encoding: "utf8" });
    reference.push((JSON.parse(answer) as { ms: number }).ms);
    console.log(`round ${round + 1}: reports ${ours.at(-1)!.toFixed(0)} ms, direct ${reference.at(-1)!.toFixed(0)} ms`);
  }
  const a = median(ours);
  const b = median(reference);
  console.log(`${loaded.invoices} invoices and ${loaded.products} products sold in the year, ${statements.length} statements, ${ROUNDS} rounds each (median ms)`);
  console.log(`RATIO reports_year_ms ${a.toFixed(0)} ${b.toFixed(0)} ${(a / b).toFixed(2)}`);
} finally {
  rmSync(statementsFile, { force: true });
  rmSync(direct, { force: true });
  for (const suffix of ["-wal", "-shm"]) rmSync(direct + suffix, { force: true });
  await doors.close();
}
