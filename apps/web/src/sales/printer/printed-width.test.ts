import { describe, expect, it } from "vitest";
import { EscPosBuilder } from "./escpos-builder";
import { GENERIC_58, GENERIC_80 } from "./printer-profile";
import { QR_BYTE_CAPACITY, qrVersionFor, type QrErrorCorrection } from "./qr-capacity";

// The module size byte of the QR sequence: GS ( k 03 00 31 43 n.
function sentModuleSize(bytes: Uint8Array): number {
  const at = Array.from(bytes).findIndex((b, i) => b === 0x43 && bytes[i - 1] === 0x31 && bytes[i - 2] === 0x00);
  return bytes[at + 1] as number;
}

describe("QR byte capacity", () => {
  // Byte-mode capacities as the standard's capacity table lists them.
  it.each<[number, QrErrorCorrection, number]>([
    [1, "L", 17],
    [1, "M", 14],
    [1, "Q", 11],
    [1, "H", 7],
    [7, "M", 122],
    [9, "M", 180],
    [10, "M", 213],
    [22, "M", 779],
    [2, "M", 26],
    [5, "Q", 60],
    [10, "L", 271],
    [10, "H", 119],
    [40, "L", 2953],
    [40, "M", 2331],
    [40, "Q", 1663],
    [40, "H", 1273],
  ])("version %i at %s holds %i bytes", (version, level, bytes) => {
    expect(QR_BYTE_CAPACITY[level][version - 1]).toBe(bytes);
    expect(qrVersionFor(bytes, level)).toBe(version);
    expect(qrVersionFor(bytes + 1, level)).toBe(version === 40 ? null : version + 1);
  });
});

describe("how wide a QR prints", () => {
  const zatca = "q".repeat(779);
  const short = "q".repeat(200);

  it.each([
    ["a 779-byte QR on generic-80, asked 6", GENERIC_80, zatca, 6, { version: 22, modules: 105, moduleSize: 5, dots: 565 }],
    ["a 779-byte QR on generic-58, asked 4", GENERIC_58, zatca, 4, { version: 22, modules: 105, moduleSize: 3, dots: 339 }],
    ["a 200-byte QR on generic-80, asked 6", GENERIC_80, short, 6, { version: 10, modules: 57, moduleSize: 6, dots: 390 }],
    ["a 200-byte QR on generic-58, asked 4", GENERIC_58, short, 4, { version: 10, modules: 57, moduleSize: 4, dots: 260 }],
    // 17 + 4 * 8 = 49 modules and 8 of quiet zone: 57 * 10 = 570 fits 576 exactly.
    ["a QR that just fits", GENERIC_80, "q".repeat(152), 10, { version: 8, modules: 49, moduleSize: 10, dots: 570 }],
  ])("%s", (_, profile, data, moduleSize, fit) => {
    const builder = EscPosBuilder.create(profile, { initialise: false });
    expect(builder.qrFit(data, { moduleSize })).toEqual(fit);
    expect(sentModuleSize(builder.qr(data, { moduleSize }).build())).toBe(fit.moduleSize);
  });

  it("measures the text's UTF-8 bytes at the asked level", () => {
    const builder = EscPosBuilder.create(GENERIC_80);
    // 90 Arabic letters are 180 bytes: version 9 at M, version 14 at H.
    expect(builder.qrFit("س".repeat(90))?.version).toBe(9);
    expect(builder.qrFit("س".repeat(90), { errorCorrection: "H" })?.version).toBe(14);
  });

  it("has no fit for a text no QR version holds, and sends it at the asked size", () => {
    const builder = EscPosBuilder.create(GENERIC_80, { initialise: false });
    const data = "q".repeat(2954);
    expect(builder.qrFit(data, { errorCorrection: "L" })).toBeNull();
    expect(sentModuleSize(builder.qr(data, { errorCorrection: "L", moduleSize: 7 }).build())).toBe(7);
  });
});

describe("how wide a barcode prints", () => {
  it.each([
    ["A{1", 2, (11 * 5 + 13) * 2],
    ["", 2, (11 * 2 + 13) * 2],
    ["1234567890", 3, (11 * 12 + 13) * 3],
  ])("%j at module width %i takes %i dots", (data, width, dots) => {
    expect(EscPosBuilder.create().barcodeDots(data, width)).toBe(dots);
  });
});
