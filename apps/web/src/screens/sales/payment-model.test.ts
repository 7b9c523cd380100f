import { describe, expect, it } from "vitest";
import { money } from "../../common/money";
import { firstDrafts, minorFromText, payable, quickCash, readPayment, tenderMethods, type PaymentTerms, type TenderDraft } from "./payment-model";

describe("typed amounts", () => {
  it.each([
    ["10", 1000],
    ["10.5", 1050],
    ["10.50", 1050],
    ["0,25", 25],
    [" 4.50 ", 450],
    ["10.505", null],
    ["-1", null],
    ["1e3", null],
    ["", null],
    ["abc", null],
    ["9999999999999", null],
  ])("%j reads %s", (text, minor) => expect(minorFromText(text)).toBe(minor));

  it.each([
    [450, [450, 500, 1000, 5000, 10000]],
    [1000, [1000, 5000, 10000, 20000, 50000]],
    [0, []],
  ])("quick cash for %i", (total, choices) => expect(quickCash(total)).toEqual(choices));
});

describe("reading the payment", () => {
  const total = money(450, "SAR");
  const plain: PaymentTerms = { total, customer: null, storeCredit: null, donation: null, onlineOrder: null };

  it("cash 10.00 on 4.50 gives 5.50 change", () => {
    const { settlement, unreadable } = readPayment([{ method: "cash", text: "10.00" }], plain);
    expect(unreadable).toBe(false);
    expect(settlement.ok).toBe(true);
    expect(settlement.changeDue.amount).toBe(550);
  });

  it("split cash and card, with empty drafts ignored", () => {
    const { settlement } = readPayment(
      [{ method: "card", text: "3" }, { method: "cash", text: "5" }, { method: "mada", text: "" }],
      plain,
    );
    expect([settlement.ok, settlement.changeDue.amount, settlement.nonCashTendered.amount]).toEqual([true, 350, 300]);
  });

  it.each([
    [[{ method: "card", text: "10" }], "OVERPAYMENT_NOT_REFUNDABLE"],
    [[{ method: "cash", text: "4" }], "INSUFFICIENT_PAYMENT"],
    [[{ method: "deferred", text: "4.50" }], "DEFERRED_REQUIRES_CUSTOMER"],
  ] as const)("%j is refused with %s", (drafts, error) => {
    expect(readPayment(drafts, plain).settlement.errors).toContain(error);
  });

  it("an amount that is not one marks the payment unreadable", () => {
    expect(readPayment([{ method: "cash", text: "1O" }], plain).unreadable).toBe(true);
  });
});

describe("store credit, the round-up and online payments", () => {
  const total = money(4730, "SAR");
  const customer = { uid: "c1", name: "Huda", phone: "0551234567", creditLimit: 100000, balance: 0 };
  const credit = { available: money(2000, "SAR"), refNumber: "sv:customer:c1:4567" };
  const terms = (extra: Partial<PaymentTerms>): PaymentTerms => ({
    total,
    customer: null,
    storeCredit: null,
    donation: null,
    onlineOrder: null,
    ...extra,
  });
  const drafts = (...pairs: [TenderDraft["method"], string][]) => pairs.map(([method, text]) => ({ method, text }));

  it.each([
    ["a walk-in sale", terms({}), []],
    ["a customer holding credit", terms({ customer, storeCredit: credit }), ["store_credit"]],
    ["a customer holding none", terms({ customer, storeCredit: { ...credit, available: money(0, "SAR") } }), []],
    ["a storefront order", terms({ onlineOrder: { paid: false, total: 1000 } }), ["online"]],
  ] as const)("%s is offered the everyday methods and %j", (_, given, extra) => {
    expect(tenderMethods(given)).toEqual(["cash", "card", "mada", "wallet", "instapay", "deferred", ...extra]);
  });

  it.each([
    {
      label: "store credit within the balance, the rest in cash",
      given: terms({ customer, storeCredit: credit }),
      typed: drafts(["store_credit", "20"], ["cash", "30"]),
      payable: true,
      errors: [],
      broken: [],
    },
    {
      label: "store credit above the balance",
      given: terms({ customer, storeCredit: credit }),
      typed: drafts(["store_credit", "47.30"]),
      payable: false,
      errors: ["STORED_VALUE_EXCEEDS_BALANCE"],
      broken: [],
    },
    {
      label: "store credit whose balance was never read",
      given: terms({ customer }),
      typed: drafts(["store_credit", "1"], ["cash", "50"]),
      payable: false,
      errors: ["STORED_VALUE_EXCEEDS_BALANCE"],
      broken: [],
    },
    {
      label: "the round-up covered by cash",
      given: terms({ donation: money(270, "SAR") }),
      typed: drafts(["cash", "50"]),
      payable: true,
      errors: [],
      broken: [],
    },
    {
      label: "the round-up with the total only",
      given: terms({ donation: money(270, "SAR") }),
      typed: drafts(["cash", "47.30"]),
      payable: false,
      errors: ["INSUFFICIENT_PAYMENT"],
      broken: [],
    },
    {
      label: "the round-up beside an amount on account",
      given: terms({ customer, donation: money(270, "SAR") }),
      typed: drafts(["cash", "10"], ["deferred", "40"]),
      payable: false,
      errors: [],
      broken: ["donationOnAccount"],
    },
    {
      label: "an online payment for a paid order",
      given: terms({ onlineOrder: { paid: true, total: 1000 } }),
      typed: drafts(["online", "47.30"]),
      payable: true,
      errors: [],
      broken: [],
    },
    {
      label: "an online payment for an unpaid order",
      given: terms({ onlineOrder: { paid: false, total: 1000 } }),
      typed: drafts(["online", "47.30"]),
      payable: false,
      errors: [],
      broken: ["onlineNotPaid"],
    },
    {
      label: "an online payment without an order",
      given: terms({}),
      typed: drafts(["online", "47.30"]),
      payable: false,
      errors: [],
      broken: ["onlineNotPaid"],
    },
  ])("$label", ({ label: _, given, typed, ...expected }) => {
    const reading = readPayment(typed, given);
    expect({ payable: payable(reading), errors: reading.settlement.errors, broken: reading.broken }).toEqual(expected);
  });

  it("a store-credit tender names the customer's credit; the round-up is due and handed on", () => {
    const reading = readPayment(drafts(["store_credit", "20"], ["cash", "50"]), terms({ customer, storeCredit: credit, donation: money(270, "SAR") }));
    expect(reading.tenders[0]).toEqual({ method: "store_credit", amount: money(2000, "SAR"), refNumber: "sv:customer:c1:4567" });
    expect([reading.due.amount, reading.donation?.amount, reading.settlement.changeDue.amount]).toEqual([5000, 270, 2000]);
  });
});

describe("the first tenders", () => {
  const base = { total: money(1200, "SAR"), customer: null, storeCredit: null };
  it.each([
    ["no order: cash to type", null, [{ method: "cash", text: "" }]],
    ["an unpaid order: cash to type", { paid: false, total: 1200 }, [{ method: "cash", text: "" }]],
    ["a paid order: its payment, then cash", { paid: true, total: 1200 }, [{ method: "online", text: "12.00" }, { method: "cash", text: "" }]],
    // More than the sale's total would be an overpayment no change can return.
    ["a paid order above the total: the total", { paid: true, total: 1500 }, [{ method: "online", text: "12.00" }, { method: "cash", text: "" }]],
    ["a paid order below it: the order, the rest in cash", { paid: true, total: 1000 }, [{ method: "online", text: "10.00" }, { method: "cash", text: "" }]],
  ])("%s", (_, onlineOrder, expected) => expect(firstDrafts({ ...base, onlineOrder })).toEqual(expected));
});
