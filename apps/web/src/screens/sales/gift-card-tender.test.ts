// A gift card in the payment dialog: refused with the reason the cashier reads, or taken for what it can
// pay; beside the customer's own credit, each pays only what it holds.
import { describe, expect, it } from "vitest";
import { money } from "../../common/money";
import type { GiftCard, GiftCardLookup } from "../../sales/gift-card-of";
import { takeGiftCard } from "./gift-card-tender";
import { payable, readPayment, type PaymentTerms, type TenderDraft } from "./payment-model";

const TODAY = "2026-03-10";
const sar = (minor: number) => money(minor, "SAR");
const card = (extra: Partial<GiftCard> = {}): GiftCard => ({
  uid: "g1",
  last4: "1111",
  currency: "SAR",
  status: "active",
  expiresOn: null,
  balance: sar(2000),
  refNumber: "sv:gift_card:g1:1111",
  ...extra,
});
const found = (extra: Partial<GiftCard> = {}): GiftCardLookup => ({ found: card(extra) });
const terms = (extra: Partial<PaymentTerms> = {}): PaymentTerms => ({
  total: sar(4730),
  customer: null,
  storeCredit: null,
  donation: null,
  onlineOrder: null,
  ...extra,
});
const cash = (text: string): TenderDraft => ({ method: "cash", text });

describe("taking a gift card", () => {
  it.each([
    ["a card holding less than is due: all it holds", [cash("")], {}, terms(), "20.00", false],
    ["a card holding more than is due: what is due", [cash("")], { balance: sar(9000) }, terms(), "47.30", true],
    ["after cash typed: what is still due", [cash("30")], { balance: sar(9000) }, terms(), "17.30", true],
    ["with the round-up chosen: the round-up too", [cash("")], { balance: sar(9000) }, terms({ donation: sar(270) }), "50.00", true],
    ["on its last day", [cash("")], { expiresOn: TODAY }, terms(), "20.00", false],
  ])("%s", (_, drafts, extra: Partial<GiftCard>, given, text, complete) => {
    const outcome = takeGiftCard(drafts, found(extra), given, TODAY);
    if (!outcome.ok) throw new Error(`refused: ${outcome.refusal}`);
    expect(outcome.drafts.at(-1)).toEqual({ method: "store_credit", text, giftCard: card(extra) });
    const reading = readPayment(outcome.drafts, given);
    expect(reading.tenders.at(-1)?.refNumber).toBe("sv:gift_card:g1:1111");
    expect(payable(reading)).toBe(complete);
  });

  it.each<[string, GiftCardLookup, TenderDraft[], string, boolean]>([
    ["no card of that code", { refusal: "notFound" }, [cash("")], "notFound", false],
    ["an empty code", { refusal: "empty" }, [cash("")], "empty", false],
    ["a code too long", { refusal: "tooLong" }, [cash("")], "tooLong", false],
    ["a card that expired yesterday", found({ expiresOn: "2026-03-09" }), [cash("")], "expired", true],
    ["a blocked card", found({ status: "blocked" }), [cash("")], "notUsable", true],
    ["a blocked card past its day", found({ status: "blocked", expiresOn: "2020-01-01" }), [cash("")], "notUsable", true],
    ["a card kept in another currency", found({ currency: "EGP" }), [cash("")], "otherCurrency", true],
    ["an empty card", found({ balance: sar(0) }), [cash("")], "noBalance", true],
    ["a card its ledger overdraws", found({ balance: sar(-500) }), [cash("")], "noBalance", true],
    ["a sale already paid", found(), [cash("50")], "nothingDue", true],
  ])("refuses %s", (_, lookup, drafts, refusal, shown) => {
    const outcome = takeGiftCard(drafts, lookup, terms(), TODAY);
    expect(outcome.ok ? "taken" : outcome.refusal).toBe(refusal);
    expect(!outcome.ok && outcome.card !== null).toBe(shown);
  });

  it("takes a card found again for what is due now, not twice", () => {
    const first = takeGiftCard([cash("")], found(), terms(), TODAY);
    if (!first.ok) throw new Error(first.refusal);
    const typed = first.drafts.map((d, i) => (i === 0 ? cash("40") : d));
    const again = takeGiftCard(typed, found(), terms(), TODAY);
    expect(again.ok && again.drafts.map((d) => [d.method, d.text])).toEqual([["cash", "40"], ["store_credit", "7.30"]]);
  });
});

describe("a gift card beside the customer's credit", () => {
  const customer = { uid: "c1", name: "Huda", phone: "0551234567", creditLimit: 0, balance: 0 };
  const given = terms({ customer, storeCredit: { available: sar(2000), refNumber: "sv:customer:c1:4567" } });
  const drafts = (credit: string, gift: string, paid: string): TenderDraft[] => [
    { method: "store_credit", text: credit },
    { method: "store_credit", text: gift, giftCard: card() },
    cash(paid),
  ];

  it.each([
    ["each within what it holds", drafts("20", "20", "7.30"), true, []],
    // Together they hold 40.00: a sum of both would let the card pay 25.00 of the customer's credit.
    ["the card above its own balance", drafts("5", "25", "17.30"), false, ["STORED_VALUE_EXCEEDS_BALANCE"]],
    ["the customer's credit above its own", drafts("25", "5", "17.30"), false, ["STORED_VALUE_EXCEEDS_BALANCE"]],
    ["the card lowered by the cashier", drafts("20", "10", "17.30"), true, []],
  ])("%s", (_, typed, complete, errors) => {
    const reading = readPayment(typed, given);
    expect({ payable: payable(reading), errors: reading.settlement.errors }).toEqual({ payable: complete, errors });
    expect(reading.tenders.map((t) => t.refNumber)).toEqual(["sv:customer:c1:4567", "sv:gift_card:g1:1111", undefined]);
  });
});
