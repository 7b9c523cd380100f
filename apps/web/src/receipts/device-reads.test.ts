import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { readPrinterChoice, writePrinterChoice } from "./printer-choice";
import { readReceiptBranch } from "./receipt-branch";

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

describe.skipIf(!ready)("the branch on a receipt", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    await insertRows(db, "shop", "branches", [
      { uid: "b1", name_ar: "العليا", name_en: "Olaya", code: "B1", phone: "", address: null, receipt_footer: "Bye" },
      { uid: "b2", name_ar: "الملز", name_en: null, code: "B2", deleted_at: null },
      { uid: "b3", name_ar: "قديم", code: "B3", deleted_at: "2024-01-01T00:00:00.000Z" },
    ]);
  });
  afterAll(() => replicas.close());

  it.each([
    ["b1", "en", { name: "Olaya", phone: "", footer: "Bye" }],
    ["b1", "ar", { name: "العليا", phone: "", footer: "Bye" }],
    ["b2", "en", { name: "الملز" }],
    ["b3", "en", null],
    ["nope", "en", null],
  ])("reads branch %s in %s", async (uid, language, expected) => {
    expect(await readReceiptBranch(db, "shop", uid, language)).toEqual(expected);
  });
});
