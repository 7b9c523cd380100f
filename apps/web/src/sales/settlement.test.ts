import { describe, expect, it } from "vitest";
import { money, type Money } from "../common/money";
import { settleTenders, type SettlementInput, type Tender, type TenderMethod } from "./settlement";
import { keyOfHolder } from "./stored-value-reference";

const sar = (amount: number) => money(amount, "SAR");
const pay = (method: TenderMethod, amount: number, currency: "SAR" | "EGP" = "SAR"): Tender => ({
  method,
  amount: money(amount, currency),
});
const customer = (creditLimit: number, balance: number) => ({ creditLimit: sar(creditLimit), balance: sar(balance) });
const onAccount = (amount: number): Tender => ({ method: "store_credit", amount: sar(amount), refNumber: "sv:customer:c1:4567" });
const accountHolds = (available: Money) => new Map([[keyOfHolder({ holderKind: "customer", holderUid: "c1" }), available]]);

describe("settling tenders", () => {
  it.each<[string, SettlementInput, string[], Record<string, number>]>([
    [
      "change from cash",
      { total: sar(120), tenders: [pay("cash", 100), pay("card", 50)] },
      [],
      { changeDue: 30, paidNow: 120 },
    ],
    ["exact card", { total: sar(120), tenders: [pay("mada", 120)] }, [], { changeDue: 0, paidNow: 120 }],
    [
      "card overpayment",
      { total: sar(120), tenders: [pay("cash", 10), pay("card", 200)] },
      ["OVERPAYMENT_NOT_REFUNDABLE"],
      { changeDue: 10 },
    ],
    ["too little", { total: sar(120), tenders: [pay("cash", 100)] }, ["INSUFFICIENT_PAYMENT"], { shortfall: 20 }],
    [
      "deferred without a customer",
      { total: sar(120), tenders: [pay("deferred", 120)] },
      ["DEFERRED_REQUIRES_CUSTOMER"],
      { deferredAmount: 120 },
    ],
    [
      "deferred within the credit",
      { total: sar(120), tenders: [pay("cash", 20), pay("deferred", 100)], customer: customer(500, 300) },
      [],
      { availableCreditBefore: 200, availableCreditAfter: 100, customerBalanceAfter: 400, paidNow: 20 },
    ],
    [
      "deferred over the credit",
      { total: sar(120), tenders: [pay("deferred", 120)], customer: customer(500, 450) },
      ["CREDIT_LIMIT_EXCEEDED"],
      { availableCreditBefore: 50 },
    ],
    [
      "a customer already over the limit",
      { total: sar(10), tenders: [pay("deferred", 10)], customer: customer(100, 150) },
      ["CREDIT_LIMIT_EXCEEDED"],
      { availableCreditBefore: 0 },
    ],
    [
      "store credit within the balance",
      { total: sar(120), tenders: [onAccount(120)], storedValueAvailable: accountHolds(sar(120)) },
      [],
      { storedValueTendered: 120, nonCashTendered: 120 },
    ],
    [
      "store credit without a balance",
      { total: sar(120), tenders: [pay("store_credit", 120)] },
      ["STORED_VALUE_EXCEEDS_BALANCE"],
      {},
    ],
    [
      "store credit against a balance in another currency",
      { total: sar(120), tenders: [onAccount(120)], storedValueAvailable: accountHolds(money(500, "EGP")) },
      ["CURRENCY_MISMATCH"],
      {},
    ],
    [
      "tenders that are skipped",
      { total: sar(100), tenders: [pay("cash", 100), pay("card", 50, "EGP"), pay("card", -5)] },
      ["CURRENCY_MISMATCH", "NEGATIVE_AMOUNT"],
      { tendered: 100, changeDue: 0 },
    ],
    ["a negative total", { total: sar(-10), tenders: [] }, ["NEGATIVE_TOTAL", "OVERPAYMENT_NOT_REFUNDABLE"], {}],
    [
      "a customer kept in another currency",
      { total: sar(10), tenders: [pay("cash", 10)], customer: { creditLimit: money(100, "EGP"), balance: sar(0) } },
      ["CURRENCY_MISMATCH"],
      { availableCreditBefore: 0 },
    ],
  ])("%s", (_, input, errors, figures) => {
    const result = settleTenders(input);
    expect(result.errors).toEqual(errors);
    expect(result.ok).toBe(errors.length === 0);
    for (const [key, amount] of Object.entries(figures)) {
      expect(result[key as keyof typeof result], key).toEqual(sar(amount));
    }
  });
});

describe("store credit drawn per holder", () => {
  const onCard = (amount: number): Tender => ({ method: "store_credit", amount: sar(amount), refNumber: "sv:gift_card:g1:1111" });
  const held = (card: Money, credit: Money = sar(100)) =>
    new Map([
      [keyOfHolder({ holderKind: "gift_card", holderUid: "g1" }), card],
      [keyOfHolder({ holderKind: "customer", holderUid: "c1" }), credit],
    ]);

  it.each<[string, Tender[], Map<string, Money>, string[]]>([
    ["each holder within what it holds", [onCard(60), onAccount(40)], held(sar(60)), []],
    ["one card in two tenders, together within", [onCard(30), onCard(30), pay("cash", 40)], held(sar(60)), []],
    // Both hold 160 together; the card alone holds 60.
    ["a card above its own balance, within both", [onCard(90), pay("cash", 10)], held(sar(60)), ["STORED_VALUE_EXCEEDS_BALANCE"]],
    ["one card in two tenders, together above", [onCard(40), onCard(40), pay("cash", 20)], held(sar(60)), ["STORED_VALUE_EXCEEDS_BALANCE"]],
    ["a holder nobody read", [{ ...onCard(50), refNumber: "sv:gift_card:g2:2222" }, pay("cash", 50)], held(sar(60)), ["STORED_VALUE_EXCEEDS_BALANCE"]],
    ["a tender naming no holder", [{ ...onCard(50), refNumber: "gift g1" }, pay("cash", 50)], held(sar(60)), ["STORED_VALUE_EXCEEDS_BALANCE"]],
    ["a card kept in another currency", [onCard(50), onAccount(50)], held(money(500, "EGP")), ["CURRENCY_MISMATCH"]],
  ])("%s", (_, tenders, available, errors) => {
    expect(settleTenders({ total: sar(100), tenders, storedValueAvailable: available }).errors).toEqual(errors);
  });
});
