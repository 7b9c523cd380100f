import { describe, expect, it } from "vitest";
import { GENERIC_58, GENERIC_80 } from "../sales/printer/printer-profile";
import { withDrawer } from "./print-job";
import type { ReceiptLayout } from "./receipt-layout";
import { layoutSaleReceipt } from "./sale-receipt";
import { egp, sampleReceipt } from "./testing/sample-receipt";

const texts = (layout: ReceiptLayout): string[] =>
  layout.elements.flatMap((element) => (element.kind === "text" ? [element.text] : []));
const kinds = (layout: ReceiptLayout): string[] => layout.elements.map((element) => element.kind);
const find = (layout: ReceiptLayout, start: string) =>
  layout.elements.find((element) => element.kind === "text" && element.text.trimStart().startsWith(start));

describe("sale receipt layout", () => {
  it("gives 48 columns a four-column item table, every line 48 wide", () => {
    const layout = layoutSaleReceipt(sampleReceipt(), GENERIC_80);
    const header = find(layout, "Item");
    expect(header).toMatchObject({ bold: true, cells: expect.any(Array) });
    expect(header?.kind === "text" && header.cells?.length).toBe(4);
    expect(texts(layout)).toContain("Coffee" + " ".repeat(15) + "2        12.50   25.00     ");
    for (const element of layout.elements) {
      if (element.kind === "text") expect(element.text).toHaveLength(element.scale === 2 ? 24 : 48);
    }
  });

  it("gives 32 columns name lines and quantity × price rows", () => {
    const layout = layoutSaleReceipt(sampleReceipt(), GENERIC_58);
    expect(find(layout, "Item")).toBeUndefined();
    expect(texts(layout)).toContain("Coffee".padEnd(32));
    expect(texts(layout)).toContain("2 × 12.50" + " ".repeat(18) + "25.00");
    expect(texts(layout)).toContain("1.500 kg × 40.00" + " ".repeat(11) + "55.00");
  });

  it("prints a kg quantity bare when its unit form is wider than the column", () => {
    const lines = [{ name: "Cheese", qty: 1234.567, unitName: "kg", unitPrice: egp(100), discount: egp(0), total: egp(1235) }];
    const layout = layoutSaleReceipt(sampleReceipt({ lines }), GENERIC_80);
    const row = find(layout, "Cheese");
    expect(row?.kind === "text" && row.cells?.[1]).toBe("1234.567 ");
  });

  it.each([
    ["fits half the width: double size", egp(9120), 2, 24],
    ["too long: normal size, full width", egp(1_000_000_000_000_000), 1, 48],
  ])("prints a grand total that %s", (_name, total, scale, columns) => {
    const layout = layoutSaleReceipt(sampleReceipt({ total }), GENERIC_80);
    const row = layout.elements.find((e) => e.kind === "text" && e.bold && e.text.startsWith("Total "));
    expect(row).toMatchObject({ scale, bold: true });
    expect(row?.kind === "text" && row.text.length).toBe(columns);
  });

  it.each([
    ["58 mm: a 5-line feed, no cut, the pulse last", GENERIC_58, ["feed", "drawer"], { kind: "feed", lines: 5 }],
    ["80 mm: the pulse between the 2-line feed and the cut", GENERIC_80, ["feed", "drawer", "cut"], { kind: "feed", lines: 2 }],
  ])("ends a drawer job on %s", (_name, profile, tail, feed) => {
    const layout = withDrawer(layoutSaleReceipt(sampleReceipt(), profile));
    expect(kinds(layout).slice(-tail.length)).toEqual(tail);
    expect(layout.elements.at(-tail.length)).toEqual(feed);
  });

  it.each([
    ["a 10-character number", "INV-000123", true, true],
    ["a 41-character number", "A".repeat(41), false, false],
    ["an accented number", "INV-é12", false, false],
    ["a 16-character number, wider than a 58 mm roll", "POS-202603-00001", false, true],
    ["a 15-character number, still too wide for 58 mm", "POS-202603-0001", false, true],
  ])("barcode of %s: 58 mm %s, 80 mm %s", (_name, invoiceNumber, on58, on80) => {
    const has = (profile: typeof GENERIC_58) =>
      layoutSaleReceipt(sampleReceipt({ invoiceNumber }), profile).elements.some((e) => e.kind === "barcode");
    expect([has(GENERIC_58), has(GENERIC_80)]).toEqual([on58, on80]);
  });

  it("leaves the barcode out when asked to", () => {
    const layout = layoutSaleReceipt(sampleReceipt({ printBarcode: false }), GENERIC_80);
    expect(kinds(layout)).not.toContain("barcode");
  });

  it("adds the card rows whose labels are given, in order, for a terminal reference only", () => {
    const labels = { ...sampleReceipt().labels, machineAuth: "Auth", machineCard: "Card", machineTerminal: "Terminal" };
    const card = (refNumber: string) =>
      texts(layoutSaleReceipt(sampleReceipt({ labels, payments: [{ label: "Card", amount: egp(9120), refNumber }] }), GENERIC_80))
        .filter((t) => /^(Auth|Card|Terminal) /.test(t))
        .map((t) => t.replace(/ +/g, " "));
    expect(card("T1;auth=A1B2;rrn=998;tid=TERM-01;card=4111********1234")).toEqual([
      "Card 91.20",
      "Auth A1B2",
      "Card ****1234",
      "Terminal TERM-01",
    ]);
    expect(card("T1;rrn=998;auth=A1B2;tid=TERM-01;card=4111********1234")).toEqual(["Card 91.20"]);
  });

  it("dates a store in AE in Riyadh time unless the receipt carries its zone", () => {
    const dateOf = (timeZone: string | null) =>
      texts(layoutSaleReceipt(sampleReceipt({ store: { country: "AE" }, timeZone, soldAt: "2026-03-01T22:30:00Z" }), GENERIC_80))
        .find((t) => t.startsWith("Date"))
        ?.trim();
    expect(dateOf(null)).toMatch(/2026-03-02 01:30$/);
    expect(dateOf("UTC")).toMatch(/2026-03-01 22:30$/);
  });

  it("titles a Saudi receipt, and only a Saudi one, with the simplified tax invoice label", () => {
    const labels = { ...sampleReceipt().labels, simplifiedTaxInvoice: "Simplified Tax Invoice" };
    const title = (country: string) =>
      texts(layoutSaleReceipt(sampleReceipt({ labels, store: { country } }), GENERIC_80)).some((t) =>
        t.includes("Simplified Tax Invoice"),
      );
    expect([title("SA"), title("EG")]).toEqual([true, false]);
  });

  it("takes address and phone from the branch when the branch has them, even empty", () => {
    const layout = layoutSaleReceipt(sampleReceipt({ branch: { name: "Maadi", address: "" } }), GENERIC_80);
    const lines = texts(layout).map((t) => t.trim());
    expect(lines).toContain("Maadi");
    expect(lines).not.toContain("1 Nile St");
    expect(lines).toContain("0100");
  });

  it("sets an Arabic receipt right to left: the label at the right, the value at the left", () => {
    const layout = layoutSaleReceipt(sampleReceipt({ locale: "ar-EG", labels: { ...sampleReceipt().labels, invoice: "فاتورة" } }), GENERIC_58);
    expect(layout.direction).toBe("rtl");
    expect(texts(layout)).toContain("INV-000123" + " ".repeat(16) + "فاتورة");
  });

  it("prints the QR before the barcode, and the tax row for a rate with no tax", () => {
    const layout = layoutSaleReceipt(
      sampleReceipt({ zatcaQrBase64: "AQVTYWxhbQ==", taxAmount: egp(0), taxRatePercent: 15 }),
      GENERIC_80,
    );
    expect(kinds(layout).filter((k) => k === "qr" || k === "barcode")).toEqual(["qr", "barcode"]);
    expect(texts(layout).some((t) => t.startsWith("VAT 15%"))).toBe(true);
  });
});
