import { describe, expect, it } from "vitest";
import { receiptDocument } from "./receipt-document";
import { escapeHtml, receiptHtml } from "./receipt-html";
import { shiftReportHtml } from "./shift-report-html";
import { egp, sampleReceipt, sampleShiftReport } from "./testing/sample-receipt";

describe("the browser receipt document", () => {
  it("escapes the five characters markup gives meaning to", () => {
    expect(escapeHtml(`<a href="x">'&'</a>`)).toBe("&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  });

  it("always has discount, tax and change rows, the card rows after their payment, and the trimmed footer", () => {
    const labels = { ...sampleReceipt().labels, machineAuth: "Auth", machineCard: "Card", thanks: " Thanks ", documentTitle: "Receipt" };
    const doc = receiptDocument(
      sampleReceipt({
        labels,
        discount: egp(0),
        changeDue: egp(0),
        footerNote: "  ",
        store: { country: "EG" },
        payments: [{ label: "Visa", amount: egp(9120), refNumber: "T1;auth=A1;rrn=1;tid=T9;card=****9876" }],
      }),
    );
    expect(doc.totals.map((row) => row.label)).toEqual(["Subtotal", "Discount", "VAT 14%", "Total"]);
    expect(doc.totals.at(-1)).toMatchObject({ value: "EGP 91.20", emphasis: true });
    expect(doc.payments).toEqual([
      { label: "Visa", value: "91.20" },
      { label: "Auth", value: "A1" },
      { label: "Card", value: "****9876" },
      { label: "Change", value: "0.00" },
    ]);
    expect([doc.heading, doc.footer, doc.direction]).toEqual(["Receipt", "Thanks", "ltr"]);
    expect(doc.storeLines).toEqual([]);
  });

  it("writes an Arabic receipt right to left in the page's language", () => {
    const html = receiptHtml(receiptDocument(sampleReceipt({ locale: "ar-SA" })), 58);
    expect(html).toMatch(/^<!DOCTYPE html><html lang="ar-SA" dir="rtl">/);
    expect(html).toContain("@page { size: 58mm 297mm; margin: 3mm; }");
    expect(html).toContain("<title>INV-000123</title>");
  });
});

describe("the browser shift report", () => {
  it.each([
    ["a store in Egypt", { country: "EG" }, null, true],
    ["a store elsewhere without a zone", { country: "AE" }, null, false],
    ["a report with its own zone", { country: "AE" }, "Asia/Dubai", true],
  ])("prints the shift's times for %s: %s", (_name, store, timeZone, shown) => {
    const html = shiftReportHtml(sampleShiftReport({ store, timeZone }), 80);
    expect(html.includes("Opened")).toBe(shown);
  });

  it("prints only the filled notes, the signature line and the variance with its currency", () => {
    const html = shiftReportHtml(sampleShiftReport({ closeNotes: [{ label: "<b>", value: "x & y" }, { label: "Empty", value: " " }] }), 80);
    expect(html).toContain("<div><b>&lt;b&gt;:</b> x &amp; y</div>");
    expect(html).not.toContain("Empty");
    expect(html).toContain('<div class="signature"></div>');
    expect(html).toContain("-5.00 EGP");
    expect(html).toContain("<title>Shift report S-7</title>");
  });
});
