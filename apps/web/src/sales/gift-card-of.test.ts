// A gift card found by its code in a real shop database: the card of that code in this shop only, live,
// with what its own ledger holds in the sale's currency; a hostile code reaches the database as a hash.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { money } from "../common/money";
import { giftCardCodeHash } from "./gift-card-code";
import { findGiftCard } from "./gift-card-of";
import { AT, insert, ledgerEntry, SHOP, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("finding a gift card by its code", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  const card = async (uid: string, code: string, extra: Record<string, string | null> = {}) => ({
    uid,
    code_hash: await giftCardCodeHash(code),
    last4: code.slice(-4),
    issued_amount: 5000,
    currency: "SAR",
    ...extra,
  });
  const entry = (uid: string, holder: string, delta: number, currency = "SAR", kind = "gift_card") =>
    ledgerEntry(uid, kind, holder, delta, currency);

  beforeEach(async () => {
    db = await shopDatabase(replicas);
    await insert(db, "gift_cards", [
      await card("g1", "70001234567800001111"),
      await card("g2", "70001234567800002222", { status: "blocked", expires_on: "2024-01-31" }),
      await card("gone", "70001234567800003333", { deleted_at: AT }),
    ]);
    // Another shop's card with the code of g1's neighbour.
    await insertRows(db, "01JOTHERSHOP00000000000000", "gift_cards", [await card("x1", "70001234567800004444")]);
    await insert(db, "stored_value_ledger", [
      entry("l1", "g1", 5000),
      entry("l2", "g1", -1500),
      entry("l3", "g1", 9000, "EGP"),
      entry("l4", "g2", 700),
      entry("l5", "g1", 4000, "SAR", "customer"),
    ]);
  });

  it("finds the card however its code is written, with its own balance in the sale's currency", async () => {
    for (const typed of ["7000-1234-5678-0000-1111", " 7000 1234 5678 0000 1111\r\n", "70001234567800001111"]) {
      expect(await findGiftCard(db, SHOP, typed, "SAR"), typed).toEqual({
        found: {
          uid: "g1",
          last4: "1111",
          currency: "SAR",
          status: "active",
          expiresOn: null,
          balance: money(3500, "SAR"),
          refNumber: "sv:gift_card:g1:1111",
        },
      });
    }
    const blocked = await findGiftCard(db, SHOP, "7000-1234-5678-0000-2222", "SAR");
    expect("found" in blocked && [blocked.found.status, blocked.found.expiresOn, blocked.found.balance.amount]).toEqual(["blocked", "2024-01-31", 700]);
  });

  it.each([
    ["a code no card has", "7000-1234-5678-0000-9999"],
    ["a deleted card's code", "7000-1234-5678-0000-3333"],
    ["another shop's card's code", "7000-1234-5678-0000-4444"],
    ["SQL that would match every card", "' OR '1'='1"],
    // What the database holds is no code: typed, it is hashed again.
    ["g1's hash typed as a code", "798deb2e46cb6a37a5f2a168ce39f71fb408126596075df5e5187dbddae83a5e"],
  ])("finds nothing for %s", async (_, typed) => {
    expect(await findGiftCard(db, SHOP, typed, "SAR")).toEqual({ refusal: "notFound" });
  });

  it("sends the hash as a parameter, never the code", async () => {
    const typed = "' OR 1=1; --";
    const before = replicas.calls.length;
    await findGiftCard(db, SHOP, typed, "SAR");
    const lookups = replicas.calls.slice(before).filter((call) => String(call.args?.sql).includes('"gift_cards"'));
    expect(lookups).toHaveLength(1);
    expect(JSON.stringify(lookups[0]!.args)).not.toContain("OR 1=1");
    expect(lookups[0]!.args?.params).toContain(await giftCardCodeHash("'OR1=1;"));
  });

  it.each([
    ["", "empty"],
    [" - -- - ", "empty"],
    ["9".repeat(65), "tooLong"],
  ])("refuses %j before asking the database", async (typed, refusal) => {
    const before = replicas.calls.length;
    expect(await findGiftCard(db, SHOP, typed, "SAR")).toEqual({ refusal });
    expect(replicas.calls.length).toBe(before);
  });

  it.each([
    ["a uid that cannot stand in a reference", { uid: "g:9" }],
    ["a last four that would split the reference", { last4: "1:11" }],
  ])("rejects a card row with %s", async (_, damage) => {
    await insert(db, "gift_cards", [{ ...(await card("g9", "DAMAGED")), ...damage }]);
    await expect(findGiftCard(db, SHOP, "damaged", "SAR")).rejects.toThrow(RangeError);
  });
});
