// Rebuilds a shop database whose tables went missing under the running app
// (a browser evicting storage, a file replaced behind its back), then lets sync
// download the shop's data again.
import type { SqliteDriver } from "./driver";
import type { ReplicaFailure } from "./failure";
import { parseCreateTable } from "./parse-create-table";
import { prepareReplica } from "./prepare";
import { replicaStatements } from "./schema/statements";

export interface RepairRequest {
  driver: SqliteDriver;
  tenantId: string;
  deviceId: string;
  failure: ReplicaFailure;
  /** The open handle's facts, for the log line. */
  facts?: string;
  /** Resets the sync cursor and snapshot progress, so the next pull starts over. */
  forgetBaseline(): Promise<void>;
  resync(): void;
  log?: (line: string) => void;
}

export type RepairOutcome =
  | { repaired: true; missing: string[] }
  | { repaired: false; reason: "probe_failed" | "no_table_missing" | "table_not_declared" | "table_present" };

const declaredTables = (): string[] =>
  replicaStatements().flatMap((statement) => {
    const parsed = parseCreateTable(statement);
    return parsed ? [parsed.name] : [];
  });

async function liveTables(driver: SqliteDriver): Promise<Set<string>> {
  const rows = await driver.all<{ name: string }>(`SELECT "name" FROM "sqlite_master" WHERE "type" = 'table'`);
  return new Set(rows.map((row) => row.name));
}

/** "pages={page_count} objects={n}": one page means the file was emptied, more means it lost some tables. */
export async function databaseShape(driver: SqliteDriver): Promise<string> {
  const read = async (sql: string, column: string) => {
    try {
      const value = (await driver.get(sql))?.[column];
      return typeof value === "number" ? String(value) : "?";
    } catch {
      return "?";
    }
  };
  const pages = await read("PRAGMA page_count", "page_count");
  const objects = await read(`SELECT count(*) AS n FROM "sqlite_master"`, "n");
  return `pages=${pages} objects=${objects}`;
}

export async function repairLostTables(request: RepairRequest): Promise<RepairOutcome> {
  const { driver, failure } = request;
  const log = request.log ?? ((line: string) => console.error(line));
  const declared = declaredTables();
  let live: Set<string>;
  try {
    live = await liveTables(driver);
  } catch {
    log(`[wendrilo] replica: sqlite_master unreadable after: ${failure.raw}`);
    return { repaired: false, reason: "probe_failed" };
  }
  const missing = declared.filter((name) => !live.has(name));
  if (missing.length === 0) {
    log(`[wendrilo] replica: no table missing after: ${failure.raw}`);
    return { repaired: false, reason: "no_table_missing" };
  }
  if (failure.table !== null && !declared.includes(failure.table)) {
    log(`[wendrilo] replica: undeclared table, no repair: ${failure.raw}`);
    return { repaired: false, reason: "table_not_declared" };
  }
  if (failure.table !== null && live.has(failure.table)) {
    log(`[wendrilo] replica: table exists now: ${failure.raw}`);
    return { repaired: false, reason: "table_present" };
  }
  const facts = request.facts ? ` ${request.facts}` : "";
  log(
    `[wendrilo] replica LOST ${missing.length} of ${declared.length} (${missing.slice(0, 6).join(", ")}); rebuilding. ` +
      `${failure.raw} [${await databaseShape(driver)}${facts}]`,
  );
  await prepareReplica(driver, { tenantId: request.tenantId, deviceId: request.deviceId });
  await request.forgetBaseline();
  request.resync();
  return { repaired: true, missing };
}
