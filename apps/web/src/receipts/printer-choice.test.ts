import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import { readPrinterChoice, writePrinterChoice } from "./printer-choice";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("this device's receipt printer choice", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await freshShopDatabase(replicas);
  });
  afterAll(() => replicas.close());

  it("stores a trimmed name, reads it back, and forgets it on an empty one", async () => {
    expect(await readPrinterChoice(db)).toBeNull();
    await writePrinterChoice(db, "  Kitchen 1 ");
    await writePrinterChoice(db, "Front Desk");
    expect(await readPrinterChoice(db)).toBe("Front Desk");
    await writePrinterChoice(db, "   ");
    expect(await readPrinterChoice(db)).toBeNull();
    expect(await db.all(`SELECT * FROM "meta" WHERE "key" = 'receipt.printer'`)).toEqual([]);
  });

  it("reads a blank stored value, or a failing database, as no choice", async () => {
    await db.run(`INSERT INTO "meta" ("key", "value") VALUES ('receipt.printer', '  ')`);
    expect(await readPrinterChoice(db)).toBeNull();
    expect(await readPrinterChoice({ get: () => Promise.reject(new Error("closed")) })).toBeNull();
  });
});
