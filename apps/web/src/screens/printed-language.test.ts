// Printed documents with each interface language on screen: a cashier language's words and digits have no
// code page, so paper takes the product language's; Arabic and English screens print as they read.
import { describe, expect, it } from "vitest";
import { layoutShelfLabels } from "../catalogue/shelf-labels";
import { loadBundle, type Bundle } from "../i18n/bundles";
import { createLanguageController } from "../i18n/language-controller";
import type { LanguageCode, ProductLanguage } from "../i18n/languages";
import { PRODUCT_LANGUAGE_KEY } from "../i18n/product-language";
import { printTexts, type PrintTexts } from "../i18n/print-texts";
import { layoutKitchenTicket } from "../receipts/kitchen-ticket";
import { buildPrintJob } from "../receipts/print-job";
import { cardLabels, receiptLabels, tenderLabel } from "../receipts/receipt-labels";
import type { ReceiptLayout } from "../receipts/receipt-layout";
import { previewLines } from "../receipts/receipt-preview";
import { RECEIPT_DEFAULTS } from "../receipts/receipt-settings";
import { layoutSaleReceipt } from "../receipts/sale-receipt";
import { saleReceiptOf } from "../receipts/sale-receipt-of";
import { layoutShiftReport } from "../receipts/shift-report";
import { renderLayout } from "../receipts/render-layout";
import { record } from "../receipts/testing/sample-sale-record";
import { GENERIC_80 } from "../sales/printer/printer-profile";
import type { ShiftReportFigures } from "../shifts/shift-report-figures";
import { shiftReportDocument } from "../shifts/shift-report-document";
import { nameIn } from "./products/chosen-products";
import { kitchenTicketTexts } from "./restaurant/kitchen-ticket-texts";
import { shiftReportTexts } from "./shifts/report-texts";

const QUESTION_MARK = 0x3f;

interface Printed {
  readonly bytes: Uint8Array | null;
  readonly text: string;
  readonly direction: string | null;
}

const textOf = (layout: ReceiptLayout) =>
  layout.elements.map((element) => (element.kind === "text" ? element.text : "")).join("\n");
const printed = (layout: ReceiptLayout): Printed => ({ bytes: renderLayout(layout, GENERIC_80), text: textOf(layout), direction: layout.direction });

const figures = {
  shift: { staffUid: "s1", openedAt: "2026-03-01T06:00:00Z", closedAt: "2026-03-01T14:00:00Z", varianceNote: null, closedByStaffUid: null, approvedByStaffUid: null, approvedAt: null },
  currency: "SAR",
  shiftNumber: "S-7",
  salesCount: 3,
  grossSales: 3050,
  discounts: 0,
  tax: 398,
  refunds: 0,
  netSales: 3050,
  payments: [{ method: "cash", count: 1, amount: 50 }],
  openingFloat: 1000,
  cashIn: 0,
  cashOut: 0,
  expected: 1050,
  counted: 1050,
  variance: { amount: 0, absolute: 0, status: "balanced" },
  changedAfterClose: false,
} as unknown as ShiftReportFigures;

// Each printed document as its screen binds it, from the printed texts.
const DOCUMENTS: Record<string, { key: string; print: (texts: PrintTexts) => Printed }> = {
  "sale receipt with its card slip": {
    key: "payment.methods.cash",
    print: ({ t, locale }) => {
      const sale = saleReceiptOf(record, {
        storeName: "Salam",
        storeSettings: new Map(),
        receiptSettings: RECEIPT_DEFAULTS,
        country: "SA",
        taxRatePercent: 15,
        cashierName: null,
        locale,
        labels: receiptLabels(t, true),
        tenderLabel: tenderLabel(t),
        zatcaQrBase64: null,
        donationPartner: null,
      });
      const invoice = { ...sale.receipt, labels: { ...sale.receipt.labels, ...cardLabels(t) } };
      return { ...printed(layoutSaleReceipt(invoice, GENERIC_80)), bytes: buildPrintJob({ kind: "sale", invoice, openDrawer: false }, { paperWidthMm: 80 }) };
    },
  },
  "shift report": {
    key: "payment.methods.cash",
    print: ({ t, locale }) => {
      const report = shiftReportDocument(figures, { storeName: "Salam", storeSettings: new Map(), country: "SA", locale, staffNames: new Map(), texts: shiftReportTexts(t) });
      return { ...printed(layoutShiftReport(report, GENERIC_80)), bytes: buildPrintJob({ kind: "shiftReport", report }, { paperWidthMm: 80 }) };
    },
  },
  "kitchen ticket": {
    key: "restaurant.ticket.title",
    print: ({ t, locale }) =>
      printed(
        layoutKitchenTicket(
          { locale, tableName: "T1", ticketNumber: "ABC123", sentAt: "2026-03-01T10:00:00Z", lines: [{ name: "Tea", qty: 2 }], labels: kitchenTicketTexts(t).reprintLabels },
          GENERIC_80,
        ),
      ),
  },
  "shelf label": {
    key: "",
    print: ({ locale }) => printed(layoutShelfLabels([{ name: nameIn(locale, { nameAr: "شاي", nameEn: "Tea" }), price: 500, barcode: null, count: 1 }], "SAR", locale, GENERIC_80)),
  },
  "receipt preview": {
    key: "receipts.sample.cash",
    print: ({ t, locale }) => {
      const sample = { storeName: t("receipts.sample.store"), locale, labels: receiptLabels(t, false), items: [t("receipts.sample.item1"), t("receipts.sample.item2")] as const, cash: t("receipts.sample.cash"), currency: "SAR" };
      return { bytes: null, text: previewLines(RECEIPT_DEFAULTS, sample, new Date(0)).join("\n"), direction: null };
    },
  },
};

const valueAt = (bundle: Bundle, key: string): string =>
  key.split(".").reduce<unknown>((node, part) => (node as Bundle)[part], bundle) as string;

async function onScreen(product: ProductLanguage, screen: LanguageCode): Promise<PrintTexts> {
  const stored = new Map<string, string>([[PRODUCT_LANGUAGE_KEY, product]]);
  const store = { getItem: (key: string) => stored.get(key) ?? null, setItem: (key: string, value: string) => void stored.set(key, value) };
  const languages = createLanguageController({ store, root: { lang: "", dir: "" } });
  await languages.start();
  await languages.ensure(screen);
  await languages.switchTo(screen);
  return printTexts(languages.i18n, languages.product);
}

const CASES: [ProductLanguage, LanguageCode, LanguageCode][] = [
  ["ar", "ar", "ar"],
  ["ar", "en", "en"],
  ["en", "ar", "ar"],
  ["ar", "bn", "ar"],
  ["ar", "hi", "ar"],
  ["ar", "ur", "ar"],
  ["en", "bn", "en"],
  ["en", "hi", "en"],
];

describe.each(Object.entries(DOCUMENTS))("the %s", (_name, document) => {
  it.each(CASES)("in a shop speaking %s with %s on screen prints in %s", async (product, screen, expected) => {
    const texts = await onScreen(product, screen);
    expect(texts.locale).toBe(expected);
    const out = document.print(texts);
    if (document.key) expect(out.text).toContain(valueAt(await loadBundle(expected), document.key));
    expect(out.text).not.toMatch(/[\u0900-\u09ff]/u);
    if (out.direction) expect(out.direction).toBe(expected === "en" ? "ltr" : "rtl");
    if (out.bytes) expect(out.bytes.filter((byte) => byte === QUESTION_MARK)).toHaveLength(0);
  });
});
