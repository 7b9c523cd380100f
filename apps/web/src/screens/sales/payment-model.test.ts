import { describe, expect, it } from "vitest";
import { money } from "../../common/money";
import { minorFromText, quickCash, readPayment } from "./payment-model";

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

  it("cash 10.00 on 4.50 gives 5.50 change", () => {
    const { settlement, unreadable } = readPayment([{ method: "cash", text: "10.00" }], total, null);
    expect(unreadable).toBe(false);
    expect(settlement.ok).toBe(true);
    expect(settlement.changeDue.amount).toBe(550);
  });

  it("split cash and card, with empty drafts ignored", () => {
    const { settlement } = readPayment(
      [{ method: "card", text: "3" }, { method: "cash", text: "5" }, { method: "mada", text: "" }],
      total,
      null,
    );
    expect([settlement.ok, settlement.changeDue.amount, settlement.nonCashTendered.amount]).toEqual([true, 350, 300]);
  });

  it.each([
    [[{ method: "card", text: "10" }], "OVERPAYMENT_NOT_REFUNDABLE"],
    [[{ method: "cash", text: "4" }], "INSUFFICIENT_PAYMENT"],
    [[{ method: "deferred", text: "4.50" }], "DEFERRED_REQUIRES_CUSTOMER"],
  ] as const)("%j is refused with %s", (drafts, error) => {
    expect(readPayment(drafts, total, null).settlement.errors).toContain(error);
  });

  it("an amount that is not one marks the payment unreadable", () => {
    expect(readPayment([{ method: "cash", text: "1O" }], total, null).unreadable).toBe(true);
  });
});
