import { describe, expect, it } from "vitest";
import { paymentsPerMethod, profitPerDay, salesPerDay, type PostedInvoice } from "./report-figures";

const invoice = (uid: string, soldAt: string, total: number, taxAmount: number, profit: number): PostedInvoice => ({
  uid,
  soldAt,
  total,
  taxAmount,
  profit,
  currency: "SAR",
});

describe("report figures from postings", () => {
  // Local days: the machine's zone decides them, as the till's own reports do.
  const day = (iso: string) => new Date(iso).toLocaleDateString("sv-SE");
  const invoices = [
    invoice("a", "2024-05-01T09:00:00.000Z", 11500, 0, 4000),
    invoice("b", "2024-05-01T10:00:00.000Z", 11500, 1500, 5500),
    invoice("c", "2024-05-03T10:00:00.000Z", 2300, 0, 2300),
  ];

  it("sums sales per day", () => {
    const first = day("2024-05-01T09:00:00.000Z");
    expect(salesPerDay(invoices.slice(0, 2))).toEqual([{ day: first, amount: 23000 }]);
  });

  it.each([
    { label: "an inclusive shop takes the tax inside totals off the profit", tax: { ratePercent: 15, inclusive: true }, profits: [4000 - 1500 + 5500, 2300 - 300] },
    { label: "an exclusive shop keeps the invoice profit", tax: { ratePercent: 15, inclusive: false }, profits: [9500, 2300] },
  ])("$label", ({ tax, profits }) => {
    expect(profitPerDay(invoices, tax).map((d) => d.amount)).toEqual(profits);
  });

  it("takes the change given off the cash line, counts an empty method as other, largest first", () => {
    const payments = [
      { invoiceUid: "a", method: "cash", amount: 10000 },
      { invoiceUid: "a", method: "card", amount: 5000 },
      { invoiceUid: "b", method: "", amount: 11500 },
      { invoiceUid: "c", method: "mada", amount: 2300 },
    ];
    // Invoice a: 150.00 tendered on 115.00 gives 35.00 change out of its cash.
    expect(paymentsPerMethod(invoices, payments)).toEqual([
      { method: "other", amount: 11500 },
      { method: "cash", amount: 6500 },
      { method: "card", amount: 5000 },
      { method: "mada", amount: 2300 },
    ]);
  });
});
