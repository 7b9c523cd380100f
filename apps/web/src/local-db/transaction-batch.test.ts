// Transactions over the window's bridge, whose calls of one turn travel as one message: a BEGIN that fails,
// in SQLite or before it, lets nothing of its transaction run, and a call lost on the way commits nothing.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { createDesktopCommands } from "../platform/desktop/commands";
import { createInvokeCommand } from "../platform/desktop/invoke-command";
import { Doors } from "../testing/doors";
import { replicaDoorsReady } from "../testing/replica-doors";
import { createDesktopSqliteDriver } from "./driver";
import { createShopRepository } from "./repository/shop-repository";
import { applySchema } from "./reconcile";
import { SECRET_COLUMNS } from "./replica-ddl.generated";
import { replicaStatements } from "./schema/statements";
import { cashSale, saleLine, snapshot } from "./testing/sale-fixture";

const ready = await replicaDoorsReady();

describe.runIf(ready)("transactions over the bridge's batches", () => {
  const home = mkdtempSync(join(tmpdir(), "wendrilo-batch-"));
  const harnesses: Doors[] = [];
  afterAll(async () => {
    for (const doors of harnesses) await doors.close();
    rmSync(home, { recursive: true, force: true });
  });
  let files = 0;

  /** A database over a bridge that loses the calls `lose` picks. */
  async function database(lose?: (cmd: string, args: unknown) => boolean) {
    const doors = new Doors({ ...process.env, XDG_DATA_HOME: home });
    harnesses.push(doors);
    const db = await createDesktopSqliteDriver(`wendrilo-batch-${++files}.sqlite3`, createDesktopCommands(createInvokeCommand(doors.bridge(lose))));
    await db.exec(`CREATE TABLE "notes" ("text" TEXT)`);
    return db;
  }
  const sqlOf = (args: unknown) => String((args as { sql?: unknown }).sql);

  it("leaves a transaction another opened untouched when SQLite refuses the BEGIN, and sends no ROLLBACK", async () => {
    const db = await database();
    await db.exec("BEGIN");
    await db.run(`INSERT INTO "notes" VALUES ('theirs')`);
    const refused = db.transaction(async (tx) => {
      await tx.run(`INSERT INTO "notes" VALUES ('ours')`);
    });
    await expect(refused).rejects.toThrow(/within a transaction/);
    await db.exec("COMMIT");
    expect(await db.all(`SELECT "text" FROM "notes"`)).toEqual([{ text: "theirs" }]);
  });

  it("writes nothing when the BEGIN fails before SQLite sees it", async () => {
    let losing = true;
    const db = await database((cmd, args) => losing && cmd === "wendrilo_db_exec" && sqlOf(args).startsWith("BEGIN"));
    const refused = db.transaction(async (tx) => {
      await tx.run(`INSERT INTO "notes" VALUES ('first')`);
      await tx.run(`INSERT INTO "notes" VALUES ('later')`);
    });
    await expect(refused).rejects.toThrow(/could not read this call/);
    expect(await db.all(`SELECT "text" FROM "notes"`)).toEqual([]);
    losing = false;
    // Nothing is held back afterwards: the next transaction commits.
    await db.transaction((tx) => tx.run(`INSERT INTO "notes" VALUES ('next')`));
    expect(await db.all(`SELECT "text" FROM "notes"`)).toEqual([{ text: "next" }]);
  });

  it("commits nothing of a sale when one call of its batch is lost on the way", async () => {
    let losing = false;
    const db = await database((cmd, args) => losing && cmd === "wendrilo_db_run" && /^INSERT (OR FAIL )?INTO "invoices" /.test(sqlOf(args)));
    await db.transaction((tx) => applySchema(tx, replicaStatements(), { withheldColumns: SECRET_COLUMNS }));
    const before = await snapshot(db);
    losing = true;
    const sale = createShopRepository(db, { tenantId: "SHOP-A", deviceId: "till-1" }).recordSale(cashSale([saleLine({ qty: 2, unitPrice: 350 })]));
    await expect(sale).rejects.toThrow(/could not read this call/);
    losing = false;
    expect(await snapshot(db)).toEqual(before);
  });
});
