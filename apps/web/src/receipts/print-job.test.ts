import { describe, expect, it } from "vitest";
import { GENERIC_80 } from "../sales/printer/printer-profile";
import { buildPrintJob } from "./print-job";
import type { ReceiptLayout } from "./receipt-layout";
import { renderLayout } from "./render-layout";
import { sampleReceipt, sampleShiftReport } from "./testing/sample-receipt";

const ESC = 0x1b;
const GS = 0x1d;
const PULSE = [ESC, 0x70, 0x00, 0x19, 0xfa];
const INIT = [ESC, 0x40, ESC, 0x74, 50];
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

function indexOf(bytes: Uint8Array, sequence: readonly number[]): number {
  outer: for (let i = 0; i + sequence.length <= bytes.length; i++) {
    for (let j = 0; j < sequence.length; j++) if (bytes[i + j] !== sequence[j]) continue outer;
    return i;
  }
  return -1;
}

describe("rendering a layout", () => {
  it("sends bold only when it changes, trims trailing spaces and drops blank trailing cells", () => {
    const layout: ReceiptLayout = {
      width: 48,
      direction: "ltr",
      elements: [
        { kind: "text", text: "ab  ", align: "center", bold: true, scale: 1 },
        { kind: "text", text: "cd", align: "left", bold: true, scale: 1 },
        { kind: "text", text: "x     ", align: "left", bold: false, scale: 1, cells: ["x ", "    "] },
        { kind: "qr", data: "Q" },
      ],
    };
    const bytes = renderLayout(layout, GENERIC_80);
    expect([...bytes.slice(0, 19)]).toEqual([
      ...INIT,
      ...[ESC, 0x45, 1],
      ...ascii("ab\n"),
      ...ascii("cd\n"),
      ...[ESC, 0x45, 0],
      ...ascii("x\n"),
    ]);
    // A QR is centred, at module size 6 on 80 mm paper.
    expect([...bytes.slice(19, 22)]).toEqual([ESC, 0x61, 1]);
    expect(indexOf(bytes, [GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 6])).toBeGreaterThan(0);
  });
});

describe("print jobs", () => {
  it("kicks the drawer with the five pulse bytes alone", () => {
    expect([...buildPrintJob({ kind: "drawerKick" })]).toEqual(PULSE);
  });

  it("puts the pulse of an 80 mm sale between the final feed and the cut", () => {
    const bytes = buildPrintJob({ kind: "sale", invoice: sampleReceipt(), openDrawer: true }, { paperWidthMm: 80 });
    const pulse = indexOf(bytes, PULSE);
    expect(pulse).toBeGreaterThan(0);
    expect([...bytes.slice(pulse - 3, pulse)]).toEqual([ESC, 0x64, 2]);
    // The cut: the cutter's own feed to the blade, then GS V.
    expect([...bytes.slice(pulse + PULSE.length)]).toEqual([ESC, 0x64, 4, GS, 0x56, 1]);
  });

  it("ends a 58 mm sale with the pulse after a 5-line feed and sends no cut", () => {
    const bytes = buildPrintJob({ kind: "sale", invoice: sampleReceipt(), openDrawer: true }, { paperWidthMm: 58 });
    expect([...bytes.slice(-8)]).toEqual([ESC, 0x64, 5, ...PULSE]);
    expect(indexOf(bytes, [GS, 0x56])).toBe(-1);
  });

  it("sends no pulse when the drawer is not wanted", () => {
    const bytes = buildPrintJob({ kind: "sale", invoice: sampleReceipt(), openDrawer: false }, { paperWidthMm: 80 });
    expect(indexOf(bytes, PULSE)).toBe(-1);
  });

  it.each([
    [210, null, 80],
    [210, GENERIC_80, 80],
    [58, GENERIC_80, 58],
    [null, null, 80],
  ])("prints on paper %s with profile %s as %i mm", (paperWidthMm, profile, same) => {
    const job = { kind: "sale", invoice: sampleReceipt(), openDrawer: false } as const;
    expect(buildPrintJob(job, { paperWidthMm, profile })).toEqual(buildPrintJob(job, { paperWidthMm: same }));
  });

  it("prints a test page's two lines unpadded at the left margin", () => {
    const bytes = buildPrintJob({ kind: "testPage", now: "2026-03-01T10:05:00Z" });
    expect(indexOf(bytes, [GS, 0x21, 0x11, ...ascii("WENDRILO\n")])).toBeGreaterThan(0);
    expect(indexOf(bytes, [...ascii("2026-03-01 10:05\n")])).toBeGreaterThan(0);
    expect(indexOf(bytes, [ESC, 0x61])).toBe(-1);
  });

  it("fails the whole job, with no bytes, on a value it cannot print", () => {
    const invoice = sampleReceipt({ loyalty: { earned: 1.5, redeemed: 0, balance: 3 }, labels: { ...sampleReceipt().labels, loyaltyEarned: "Earned" } });
    expect(() => buildPrintJob({ kind: "sale", invoice, openDrawer: false })).toThrow("loyalty points must be a whole number, got 1.5");
    expect(() => buildPrintJob({ kind: "shiftReport", report: sampleShiftReport({ salesCount: 2.5 }) })).toThrow(RangeError);
  });
});
