import { describe, expect, it } from "vitest";
import { RECEIPT_DEFAULTS } from "./receipt-settings";
import { saleReceiptOf, type SaleReceiptContext } from "./sale-receipt-of";
import { ENGLISH_LABELS } from "./testing/sample-receipt";
import { record, sar } from "./testing/sample-sale-record";

const context: SaleReceiptContext = {
  storeName: "Salam",
  storeSettings: new Map([["store.tax_number", "300000000000003"], ["store.phone", "0500"]]),
  receiptSettings: { ...RECEIPT_DEFAULTS, header: "  ", footer: "See you" },
  country: "SA",
  taxRatePercent: 15,
  cashierName: "Mona",
  locale: "ar-SA",
  labels: ENGLISH_LABELS,
  tenderLabel: (method) => `[${method}]`,
  zatcaQrBase64: "QR",
  donationPartner: "Food Bank",
};

describe("the receipt of a posted sale", () => {
  it("takes lines, tenders, store settings and the donation partner from the sale and the shop", () => {
    const { receipt, tenders } = saleReceiptOf(record, context);
    expect(receipt.lines.map((l) => [l.name, l.discount.amount, l.total.amount, l.unitName])).toEqual([
      ["Coffee", 0, 2000, null],
      ["Tea (no sugar)", 500, 500, null],
    ]);
    expect(receipt.payments).toEqual([
      { label: "[card]", amount: sar(3000), refNumber: "T1;auth=A;rrn=1;tid=T;card=1234" },
      { label: "[cash]", amount: sar(50) },
    ]);
    expect(receipt.store).toEqual({ taxNumber: "300000000000003", address: "", phone: "0500", country: "SA" });
    expect([receipt.headerNote, receipt.footerNote, receipt.labels.donation]).toEqual([null, "See you", "Food Bank"]);
    expect([receipt.subtotal, receipt.discount, receipt.total]).toEqual([sar(3000), sar(500), sar(3050)]);
    expect(tenders).toEqual([
      { method: "card", amount: 3000 },
      { method: "cash", amount: 50 },
    ]);
  });
});
