import { describe, expect, it } from "vitest";
import { GENERIC_58, GENERIC_80 } from "../sales/printer/printer-profile";
import { layoutKitchenTicket, type KitchenTicket } from "./kitchen-ticket";
import type { ReceiptLayout } from "./receipt-layout";
import { renderLayout } from "./render-layout";
import { layoutShiftReport } from "./shift-report";
import { printSlip } from "./slip-printer";
import { giftCodeLines, layoutGiftCardSlip, layoutQuotationSlip, type GiftCardSlip } from "./slips";
import { egp, sampleShiftReport } from "./testing/sample-receipt";

const texts = (layout: ReceiptLayout): string[] =>
  layout.elements.flatMap((element) => (element.kind === "text" ? [element.text.trim().replace(/ +/g, " ")] : []));

describe("shift report layout", () => {
  it("prints tenders with their counts, the variance with its currency, and only the filled notes", () => {
    const lines = texts(layoutShiftReport(sampleShiftReport(), GENERIC_80));
    expect(lines).toEqual(expect.arrayContaining(["Cash (9) 900.00", "Variance -5.00 EGP", "Note: short by five", "Signature", "_".repeat(24)]));
    expect(lines.some((line) => line.startsWith("Blank"))).toBe(false);
    expect(lines).toContain("Opened 2026-03-01 08:00");
  });

  it("leaves out the payments block when there are no tenders", () => {
    expect(texts(layoutShiftReport(sampleShiftReport({ paymentTotals: [] }), GENERIC_58))).not.toContain("Payments");
  });
});

const ticket = (overrides: Partial<KitchenTicket> = {}): KitchenTicket => ({
  locale: "en",
  tableName: " T4 ",
  stationName: "Grill",
  ticketNumber: "K-12",
  sentAt: "2026-03-01T10:05:00Z",
  waiterName: "Ali",
  lines: [
    { name: "Kofta", qty: 2, modifiers: ["no onion"], note: "well done" },
    { name: "Lamb", qty: 0.5, unitName: "kg" },
  ],
  labels: { title: "KITCHEN", ticket: "Ticket", time: "Time", waiter: "Waiter", note: "Note" },
  ...overrides,
});

describe("kitchen ticket layout", () => {
  it("prints quantities, modifiers and notes, with the unit after a fractional quantity", () => {
    const layout = layoutKitchenTicket(ticket(), GENERIC_80);
    expect(texts(layout)).toEqual(expect.arrayContaining(["T4", "Grill", "2 × Kofta", "+ no onion", "Note: well done", "0.500 × Lamb (kg)", "Waiter Ali"]));
    expect(layout.elements.find((e) => e.kind === "text" && e.text.includes("Kofta"))).toMatchObject({ scale: 2, bold: true });
  });

  it("marks a cancellation between # rules", () => {
    const labels = { ...ticket().labels, cancel: "CANCELLED", cancelHint: "Do not prepare" };
    const lines = texts(layoutKitchenTicket(ticket({ labels }), GENERIC_58));
    expect(lines.slice(1, 6)).toEqual(["#".repeat(32), "CANCELLED", "#".repeat(32), "Do not prepare", "-".repeat(32)]);
  });

  it.each([
    [{ lines: [] }, "a kitchen ticket must carry at least one line"],
    [{ lines: [{ name: "Tea", qty: 0 }] }, "a kitchen quantity must be positive, got 0"],
  ])("refuses %j", (overrides, message) => {
    expect(() => layoutKitchenTicket(ticket(overrides), GENERIC_80)).toThrow(message);
  });
});

const giftCard = (overrides: Partial<GiftCardSlip> = {}): GiftCardSlip => ({
  storeName: "Salam",
  locale: "en",
  title: "Gift card",
  nonFiscalNotice: "Not a tax invoice",
  date: "2026-03-01T10:05:00Z",
  value: egp(50000),
  validUntil: null,
  code: "ABCD-EFGH-IJKL",
  keepCodeNote: "Keep this code",
  labels: { date: "Date", cashier: "Cashier", value: "Value", validUntil: "Valid until", noExpiry: "Never expires", code: "Code" },
  ...overrides,
});

describe("slips", () => {
  it.each([
    ["ABCD-EFGH", ["ABCD-EFGH"]],
    ["AB-CD-EF", ["AB-CD", "EF"]],
    ["AB-CD-EF-GH", ["AB-CD", "EF-GH"]],
  ])("splits gift code %s", (code, lines) => {
    expect(giftCodeLines(code)).toEqual(lines);
  });

  it("prints a gift card in Cairo time with its no-expiry notice and its code large", () => {
    const layout = layoutGiftCardSlip(giftCard(), GENERIC_58);
    expect(texts(layout)).toEqual(expect.arrayContaining(["Date 2026-03-01 12:05", "Value 500.00 EGP", "Never expires", "ABCD-EFGH", "IJKL"]));
    expect(layout.elements.at(-1)).toEqual({ kind: "feed", lines: 5 });
  });

  it("prints a quotation's lines with a Latin x and leaves zero totals out", () => {
    const layout = layoutQuotationSlip(
      {
        storeName: "Salam",
        locale: "en",
        title: "Quotation",
        nonFiscalNotice: "Not a tax invoice",
        number: "Q-1",
        date: "2026-03-01T10:05:00Z",
        validUntil: "2026-03-08",
        lines: [{ name: "Coffee beans, a very long name that cannot fit", qty: 2, unitPrice: egp(1250), total: egp(2500) }],
        subtotal: egp(2500),
        discount: egp(0),
        tax: egp(350),
        total: egp(2850),
        holdNote: "Prices held for a week",
        labels: { number: "No.", date: "Date", validUntil: "Valid until", customer: "Customer", cashier: "Cashier", subtotal: "Subtotal", discount: "Discount", tax: "Tax", total: "Total" },
      },
      GENERIC_58,
    );
    const lines = texts(layout);
    expect(lines).toEqual(expect.arrayContaining(["Coffee beans, a very long name t", "2 x 12.50 25.00", "Tax 3.50", "Total 28.50 EGP"]));
    expect(lines.some((line) => line.startsWith("Discount"))).toBe(false);
  });
});

describe("printing a slip", () => {
  const slip = { title: "Gift card", locale: "en", layout: (profile: Parameters<typeof layoutGiftCardSlip>[1]) => layoutGiftCardSlip(giftCard(), profile) };

  // Where a desktop slip goes: the chosen printer; with none chosen, or a failing one, the screen.
  it.each([
    ["the chosen printer", "Receipts", false, ["printer Receipts"]],
    ["the screen, when no printer is chosen", null, false, ["screen"]],
    ["the screen, and the failure told, when the printer fails", "Receipts", true, ["screen"]],
  ] as const)("a desktop slip goes to %s", async (_, chosen, failing, expected) => {
    const went: string[] = [];
    const printing = printSlip(
      {
        port: {
          print: async (bytes, name = null) => {
            if (failing) throw new Error("queue stopped");
            expect(bytes.length).toBe(renderLayout(layoutGiftCardSlip(giftCard(), GENERIC_58), GENERIC_58).length);
            went.push(`printer ${name}`);
          },
        },
        rawPrinting: true,
        resolvePrinter: async () => chosen,
        printHtml: () => Promise.reject(new Error("not here")),
        showOnScreen: (job) => {
          expect(job.html).toContain('data-wendrilo-print="receipt"');
          went.push("screen");
        },
        paper: "58",
      },
      slip,
    );
    if (failing) await expect(printing).rejects.toThrow("queue stopped");
    else await printing;
    expect(went).toEqual(expected);
  });

  it("prints a slip as a page where the host has no raw printing", async () => {
    const pages: string[] = [];
    await printSlip(
      {
        port: undefined,
        rawPrinting: false,
        resolvePrinter: async () => null,
        printHtml: async (job) => void pages.push(job.html),
        showOnScreen: () => expect.fail("a browser prints through its dialog"),
        paper: "80",
      },
      { ...slip, layout: (profile) => layoutGiftCardSlip(giftCard({ storeName: "A&B" }), profile) },
    );
    expect(pages[0]).toContain("A&amp;B");
    expect(pages[0]).toContain('data-wendrilo-print="receipt"');
  });
});
