import { describe, expect, it } from "vitest";
import { EscPosBuilder } from "./escpos-builder";
import { BUILT_IN_PROFILES, GENERIC_58, GENERIC_80, type PrinterProfile } from "./printer-profile";
import { rasterSequence, type Bitmap } from "./escpos-sequences";

const EPSON = BUILT_IN_PROFILES.find((p) => p.id === "epson-tm-t82") as PrinterProfile;
const INIT_80 = [0x1b, 0x40, 0x1b, 0x74, 0x32];

const bare = (profile: PrinterProfile = GENERIC_80) => EscPosBuilder.create(profile, { initialise: false });
const bytesOf = (builder: EscPosBuilder) => Array.from(builder.build());
const bitmap = (width: number, height: number): Bitmap => ({
  width,
  height,
  data: new Uint8Array(Math.ceil(width / 8) * height).fill(0xaa),
});
const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));
const DRAWER_2 = [0x1b, 0x70, 0x00, 0x19, 0xfa];
const DRAWER_5 = [0x1b, 0x70, 0x01, 0x19, 0xfa];

describe("job bytes", () => {
  it.each<[string, () => EscPosBuilder, number[]]>([
    ["an empty job on generic-80", () => EscPosBuilder.create(), INIT_80],
    ["an empty job on a cp864 profile", () => EscPosBuilder.create(EPSON), [0x1b, 0x40, 0x1b, 0x74, 0x25]],
    ["a rule on generic-58", () => bare(GENERIC_58).rule(), [...Array(32).fill(0x2d), 0x0a]],
    ["a rule with an empty char", () => bare(GENERIC_58).rule(""), [...Array(32).fill(0x2d), 0x0a]],
    ["a rule of the first character", () => bare(GENERIC_58).rule("=*"), [...Array(32).fill(0x3d), 0x0a]],
    ["a cut on generic-80", () => bare().cut(), [0x1b, 0x64, 0x04, 0x1d, 0x56, 0x01]],
    ["a full cut on generic-80", () => bare().cut("full"), [0x1b, 0x64, 0x04, 0x1d, 0x56, 0x00]],
    ["a cut on generic-58, which has no cutter", () => bare(GENERIC_58).cut(), [0x1b, 0x64, 0x05]],
    ["size 2", () => bare().size(2), [0x1d, 0x21, 0x11]],
    ["size 3 is normal size", () => bare().size(3), [0x1d, 0x21, 0x00]],
    ["bold on and off", () => bare().bold().bold(false), [0x1b, 0x45, 0x01, 0x1b, 0x45, 0x00]],
    ["alignments", () => bare().align("left").align("center").align("right"), [0x1b, 0x61, 0, 0x1b, 0x61, 1, 0x1b, 0x61, 2]],
    ["feed", () => bare().feed().feed(3), [0x1b, 0x64, 1, 0x1b, 0x64, 3]],
    ["init and raw bytes", () => bare().init().raw(Uint8Array.of(0x10, 0x04, 0x01)), [0x1b, 0x40, 0x10, 0x04, 0x01]],
    ["text without and with a line feed", () => bare().text("ab").line("c").line(), [0x61, 0x62, 0x63, 0x0a, 0x0a]],
    [
      "cells side by side, each in cell order",
      () => bare().lineCells(["سلام  ", "12.50"]),
      [0xe3, 0xc7, 0xe1, 0xd3, 0x20, 0x20, ...ascii("12.50"), 0x0a],
    ],
  ])("%s", (_, make, expected) => {
    expect(bytesOf(make())).toEqual(expected);
  });

  it.each(BUILT_IN_PROFILES.map((profile) => [profile.id, profile] as const))(
    "drawer() and drawer(5) on %s",
    (_, profile) => {
      expect(bytesOf(bare(profile).drawer())).toEqual(DRAWER_2);
      expect(bytesOf(bare(profile).drawer(5))).toEqual(DRAWER_5);
    },
  );

  it("a drawer pulse is left out on a profile without a drawer port, times are halved and capped", () => {
    expect(bytesOf(bare({ ...GENERIC_80, drawer: null }).drawer())).toEqual([]);
    const slow = { ...GENERIC_80, drawer: { pin: 5, onTimeMs: 3, offTimeMs: 1000 } as const };
    expect(bytesOf(bare(slow).drawer())).toEqual([0x1b, 0x70, 0x01, 0x02, 0xff]);
  });

  it("a feed-and-cut printer with no feed before the cut gets GS V m 0", () => {
    const flush = { ...GENERIC_80, cutter: { mode: "full", feedBeforeCut: 0 } as const };
    expect(bytesOf(bare(flush).cut())).toEqual([0x1d, 0x56, 65, 0]);
    expect(bytesOf(bare(flush).cut("partial"))).toEqual([0x1d, 0x56, 66, 0]);
  });

  it('sends barcode "A{1" in CODE128 code set B form', () => {
    expect(bytesOf(bare().barcode("A{1"))).toEqual([
      ...[0x1d, 0x68, 80, 0x1d, 0x77, 2, 0x1d, 0x48, 2, 0x1d, 0x66, 1],
      ...[0x1d, 0x6b, 0x49, 0x06, 0x7b, 0x42, 0x41, 0x7b, 0x7b, 0x31],
    ]);
    const options = { height: 50, width: 3, hri: "both", hriFont: "A" } as const;
    expect(bytesOf(bare().barcode("1", options)).slice(0, 12)).toEqual([
      ...[0x1d, 0x68, 50, 0x1d, 0x77, 3, 0x1d, 0x48, 3, 0x1d, 0x66, 0],
    ]);
  });

  it("sends the other symbologies' characters as they are, with the symbology's m", () => {
    expect(bytesOf(bare().barcode("4006381333931", { symbology: "EAN13" })).slice(12)).toEqual([
      ...[0x1d, 0x6b, 67, 13, ...ascii("4006381333931")],
    ]);
    expect(() => bare().barcode("é", { symbology: "CODE39" }).build()).toThrow(
      new RangeError('CODE39 cannot encode "é"'),
    );
  });

  it("sends a QR's model, size, level, store with its length, and print", () => {
    const data = "x".repeat(300);
    expect(bytesOf(bare().qr(data))).toEqual([
      ...[0x1d, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x05],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x45, 0x31],
      ...[0x1d, 0x28, 0x6b, 0x2f, 0x01, 0x31, 0x50, 0x30, ...ascii(data)],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30],
    ]);
    const other = bytesOf(bare().qr("é", { model: 1, errorCorrection: "H", moduleSize: 3 }));
    expect(other.slice(0, 25)).toEqual([
      ...[0x1d, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x31, 0x00],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x03],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x45, 0x33],
    ]);
    // The text goes as its UTF-8 bytes.
    expect(other.slice(25, 35)).toEqual([0x1d, 0x28, 0x6b, 0x05, 0x00, 0x31, 0x50, 0x30, 0xc3, 0xa9]);
  });

  it.each([
    [100, [[100]], false],
    [300, [[128], [128], [44]], true],
    [128, [[128]], false],
    [0, [], false],
  ])("raster of %i rows at band 128", (rows, bands, spaced) => {
    const image = bitmap(20, rows);
    const body = bands.flatMap(([count], i) => [
      ...[0x1d, 0x76, 0x30, 0x00, 0x03, 0x00, count as number, 0x00],
      ...Array.from(image.data.subarray(i * 128 * 3, (i * 128 + (count as number)) * 3)),
    ]);
    const expected = spaced ? [0x1b, 0x33, 0x00, ...body, 0x1b, 0x32] : body;
    expect(bytesOf(bare(GENERIC_58).raster(image))).toEqual(expected);
  });

  it("raster bands of a profile without raster are 255 rows, and spacing can be left alone", () => {
    const image = bitmap(8, 300);
    const bytes = bytesOf(bare({ ...GENERIC_80, raster: null }).raster(image));
    expect(bytes.slice(0, 11)).toEqual([0x1b, 0x33, 0x00, 0x1d, 0x76, 0x30, 0x00, 0x01, 0x00, 0xff, 0x00]);
    const loose = rasterSequence(image, { bandHeight: 200, closeLineSpacing: false, mode: "quadruple" });
    expect(loose.slice(0, 8)).toEqual([0x1d, 0x76, 0x30, 0x03, 0x01, 0x00, 200, 0x00]);
    expect(loose.at(-1)).toBe(0xaa);
  });
});

describe("texts from outside", () => {
  it("print control characters as ?, so a drawer kick or a cut inside a name or note is only text", () => {
    const job = EscPosBuilder.create()
      .line("Cola \u001bp\u0000\u0019")
      .lineCells(["\u001dV\u0000", " 1"])
      .line("ملاحظة \u001bt\u0010")
      .build();
    expect(Array.from(job)).toEqual([
      ...INIT_80,
      ...ascii("Cola ?p??"),
      0x0a,
      ...ascii("?V? 1"),
      0x0a,
      ...ascii("?t? "),
      ...[0xc9, 0xd9, 0xcd, 0xc7, 0xe1, 0xe3],
      0x0a,
    ]);
  });
});

describe("values out of range fail the job with their message", () => {
  it.each<[string, () => EscPosBuilder]>([
    ["lines must be an integer 0..255, got 256", () => bare().feed(256)],
    ["lines must be an integer 0..255, got -1", () => bare().feed(-1)],
    ["lines must be an integer 0..255, got 1.5", () => bare().feed(1.5)],
    ["lines must be an integer 0..255, got 300", () => bare({ ...GENERIC_80, cutter: { mode: "full", feedBeforeCut: 300 } }).cut()],
    ["page must be an integer 0..255, got 256", () => EscPosBuilder.create({ ...GENERIC_80, codePageCommand: 256 })],
    ["QR module size must be 1..16, got 0", () => bare().qr("a", { moduleSize: 0 })],
    ["QR module size must be 1..16, got 17", () => bare().qr("a", { moduleSize: 17 })],
    ["QR payload too large: 65533 bytes", () => bare().qr("a".repeat(65533))],
    ["barcode height must be 1..255 dots, got 0", () => bare().barcode("1", { height: 0 })],
    ["barcode height must be 1..255 dots, got 256", () => bare().barcode("1", { height: 256 })],
    ["barcode module width must be 2..6, got 1", () => bare().barcode("1", { width: 1 })],
    ["barcode module width must be 2..6, got 7", () => bare().barcode("1", { width: 7 })],
    ["barcode data must be <= 255 bytes, got 256", () => bare().barcode("a".repeat(254))],
    ["barcode data must be <= 255 bytes, got 256", () => bare().barcode("{".repeat(127))],
    ['CODE128-B cannot encode "é"', () => bare().barcode("café")],
    ['CODE128-B cannot encode "\\n"', () => bare().barcode("a\n")],
    ['CODE128-B cannot encode "😀"', () => bare().barcode("😀")],
    [
      "onTimeMs must be >= 0, got -1",
      () => bare({ ...GENERIC_80, drawer: { pin: 2, onTimeMs: -1, offTimeMs: 500 } }).drawer(),
    ],
    [
      "offTimeMs must be >= 0, got NaN",
      () => bare({ ...GENERIC_80, drawer: { pin: 2, onTimeMs: 50, offTimeMs: Number.NaN } }).drawer(),
    ],
    ["bandHeight must be > 0, got 0", () => bare({ ...GENERIC_80, raster: { bandHeight: 0 } }).raster(bitmap(8, 1))],
    [
      "bitmap data is 5 bytes, expected 6 (12\u00d73 at 2 bytes/row)",
      () => bare().raster({ width: 12, height: 3, data: new Uint8Array(5) }),
    ],
    ["bitmap too wide: 524288 dots", () => bare().raster({ width: 524288, height: 1, data: new Uint8Array(65536) })],
  ])("%s", (message, make) => {
    const builder = make();
    expect(() => builder.build()).toThrow(new RangeError(message));
  });

  it("accepts the largest QR payload, whose length field is exactly 65535", () => {
    const bytes = bytesOf(bare().qr("a".repeat(65532)));
    expect(bytes.slice(25, 30)).toEqual([0x1d, 0x28, 0x6b, 0xff, 0xff]);
  });
});

describe("builders are values", () => {
  it("a forked builder leaves its parent and its sibling alone", () => {
    const parent = bare().line("a");
    const left = parent.bold();
    const right = parent.cut();
    expect(bytesOf(parent)).toEqual([0x61, 0x0a]);
    expect(bytesOf(left)).toEqual([0x61, 0x0a, 0x1b, 0x45, 0x01]);
    expect(bytesOf(right)).toEqual([0x61, 0x0a, 0x1b, 0x64, 0x04, 0x1d, 0x56, 0x01]);
    expect(Object.isFrozen(parent.ops)).toBe(true);
  });

  it("raw keeps its own copy of the bytes", () => {
    const bytes = Uint8Array.of(1, 2);
    const builder = bare().raw(bytes);
    bytes[0] = 9;
    expect(bytesOf(builder)).toEqual([1, 2]);
  });

  it("reads its columns from the profile and defaults to generic-80, right to left, paragraph order", () => {
    const builder = EscPosBuilder.create();
    expect(builder.columns).toBe(48);
    expect(EscPosBuilder.create(GENERIC_58).columns).toBe(32);
    expect(builder.options).toEqual({ direction: "rtl", order: "paragraph", initialise: true });
  });
});
