// Runs in the till's own window (bundled into one page script by
// scripts/run-benchmarks): starts a stocktake of every product of the shop file
// (50 000) through the stock repository over the desktop driver and the bridge.
// The statements the start sent, reads and inserts, are recorded and run again
// in the same order directly on a copy of the file in the native process: the
// reference. Between rounds both files drop the session again, untimed, so
// every round starts from the same shop. Reports through bench_sale_done.
import { createDesktopSqliteDriver } from "../../apps/web/src/local-db/driver";
import { createStockRepository } from "../../apps/web/src/local-db/repository/stock-writes/repositories";
import { createDesktopCommands } from "../../apps/web/src/platform/desktop/commands";
import { createInvokeCommand } from "../../apps/web/src/platform/desktop/invoke-command";
import type { InvokeFn } from "../../apps/web/src/platform/native-invoker";

const ROUNDS = 5;
const WARM_UP_ROUNDS = 1;

interface Internals {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
}
type Statement = [string, string, unknown[]];

const page = window as unknown as {
  __WENDRILO_INTERNALS__: Internals;
  webkit: { messageHandlers: { wendrilo: { postMessage(text: string): void } } };
};
const call = (cmd: string, args?: unknown) => page.__WENDRILO_INTERNALS__.invoke(cmd, args);

// Every message the page posts to the shell is counted: the round trips.
const handler = page.webkit.messageHandlers.wendrilo;
const postMessage = handler.postMessage.bind(handler);
let posts = 0;
handler.postMessage = (text: string) => {
  posts += 1;
  return postMessage(text);
};

let recorded: Statement[] = [];
const recording: InvokeFn = (command, args) => {
  const { sql, params } = (args ?? {}) as { sql?: string; params?: unknown[] };
  if (sql !== undefined) recorded.push([command.replace("wendrilo_db_", ""), sql, params ?? []]);
  return call(command, args);
};

/** The session, its lines and their events, gone again from a file. */
const forget = (session: string): Statement[] => [
  ["exec", "BEGIN IMMEDIATE", []],
  ["run", `DELETE FROM "outbox" WHERE "table_name" IN ('stocktakes', 'stocktake_items')`, []],
  ["run", `DELETE FROM "stocktake_items" WHERE "stocktake_uid" = ?`, [session]],
  ["run", `DELETE FROM "stocktakes" WHERE "uid" = ?`, [session]],
  ["exec", "COMMIT", []],
];

document.addEventListener("DOMContentLoaded", async () => {
  try {
    const driver = await createDesktopSqliteDriver("wendrilo-bench.sqlite3", createDesktopCommands(createInvokeCommand(recording)));
    const stock = createStockRepository(driver, { tenantId: "shop", deviceId: "bench" });
    const results = [];
    for (let round = 0; round < WARM_UP_ROUNDS + ROUNDS; round++) {
      recorded = [];
      posts = 0;
      const start = performance.now();
      const session = await stock.startStocktake({ scope: { kind: "all" } });
      const ours = performance.now() - start;
      const trips = posts;
      const statements = recorded;
      recorded = [];
      const lines = await driver.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "stocktake_items" WHERE "stocktake_uid" = ?`, [session.uid]);
      const reference = ((await call("bench_reference_sale", { statements })) as number) / 1000;
      for (const [door, sql, params] of forget(session.uid)) await (door === "exec" ? driver.exec(sql) : driver.run(sql, params as never[]));
      await call("bench_reference_sale", { statements: forget(session.uid) });
      if (round >= WARM_UP_ROUNDS) results.push({ ours, reference, trips, count: statements.length, lines: lines?.n ?? 0 });
    }
    await call("bench_sale_done", { report: { results } });
  } catch (error) {
    const text = error instanceof Error ? error.message : JSON.stringify(error);
    await call("bench_sale_done", { report: { error: text } });
  }
});
