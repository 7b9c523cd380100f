// The customer's store credit as the payment dialog offers it, read from the stored-value ledger.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { money } from "../common/money";
import { customerCreditReference, loadStoreCredit } from "./store-credit-of";
import { insert, ledgerEntry, SHOP, shopDatabase } from "./testing/shop-database";

const customer = (uid: string, phone: string | null = "+966 55 123 4567") => ({ uid, name: null, phone, creditLimit: 0, balance: 0 });

describe("the store-credit reference", () => {
  it.each([
    ["c1", "+966 55 123 4567", "sv:customer:c1:4567"],
    ["c1", null, "sv:customer:c1:"],
    ["c:1", "0551234567", null],
    ["", "0551234567", null],
  ])("customer %j with phone %j", (uid, phone, reference) => {
    expect(customerCreditReference(customer(uid, phone))).toBe(reference);
  });
});

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("a customer's store credit", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await shopDatabase(replicas);
  });

  const entry = (uid: string, holder: string, delta: number, currency = "SAR", kind = "customer") =>
    ledgerEntry(uid, kind, holder, delta, currency);

  it("sums the customer's own entries in the sale's currency only", async () => {
    await insert(db, "stored_value_ledger", [
      entry("l1", "c1", 5000),
      entry("l2", "c1", -1500),
      entry("l3", "c1", 9000, "EGP"),
      entry("l4", "c2", 7000),
      entry("l5", "c1", 4000, "SAR", "gift_card"),
    ]);
    expect(await loadStoreCredit(db, SHOP, customer("c1"), "SAR")).toEqual({ available: money(3500, "SAR"), refNumber: "sv:customer:c1:4567" });
  });

  it("offers nothing below zero, and nothing to a customer without entries", async () => {
    await insert(db, "stored_value_ledger", [entry("l1", "c1", -200)]);
    expect((await loadStoreCredit(db, SHOP, customer("c1"), "SAR"))?.available).toEqual(money(0, "SAR"));
    expect((await loadStoreCredit(db, SHOP, customer("c9"), "SAR"))?.available).toEqual(money(0, "SAR"));
  });

  it("refuses a ledger that does not hold whole minor units", async () => {
    await insert(db, "stored_value_ledger", [entry("l1", "c1", 1e300), entry("l2", "c1", 1e300)]);
    await expect(loadStoreCredit(db, SHOP, customer("c1"), "SAR")).rejects.toThrow(RangeError);
  });
});
