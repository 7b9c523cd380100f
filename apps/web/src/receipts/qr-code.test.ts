import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { QR_BYTE_CAPACITY } from "../sales/printer/qr-capacity";
import { encodeQrText, qrCodeSvg, type QrCode } from "./qr-code";

const ZBARIMG = "/usr/bin/zbarimg";
const SCALE = 4;
const dir = mkdtempSync(join(tmpdir(), "wendrilo-qr-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

// The symbol as a greyscale image with its quiet zone, as a camera would see it.
function toPgm(code: QrCode): Buffer {
  const side = (code.size + 8) * SCALE;
  const pixels = Buffer.alloc(side * side, 255);
  code.modules.forEach((row, y) =>
    row.forEach((dark, x) => {
      if (!dark) return;
      for (let dy = 0; dy < SCALE; dy++) pixels.fill(0, ((y + 4) * SCALE + dy) * side + (x + 4) * SCALE, ((y + 4) * SCALE + dy) * side + (x + 5) * SCALE);
    }),
  );
  return Buffer.concat([Buffer.from(`P5\n${side} ${side}\n255\n`), pixels]);
}

function decode(code: QrCode, name: string): Buffer {
  const file = join(dir, `${name}.pgm`);
  writeFileSync(file, toPgm(code));
  const out = execFileSync(ZBARIMG, ["--quiet", "--raw", "-Sbinary", file], { stdio: ["ignore", "pipe", "ignore"] });
  return out.subarray(0, out.length - (out.at(-1) === 0x0a ? 1 : 0));
}

const latin1 = (bytes: Uint8Array): string => Buffer.from(bytes).toString("latin1");
const utf8 = new TextEncoder();

function payload(kind: string, length: number): string {
  if (kind === "ascii") return "Invoice 42, total 115.00 SAR; ".repeat(40).slice(0, length);
  if (kind === "base64") return Buffer.from("\x01\x0cSalam Store\x02\x0f300000000000003".repeat(40)).toString("base64").slice(0, length);
  // Arabic UTF-8, cut on a character boundary and topped up with ASCII to fill the symbol.
  const arabic = latin1(utf8.encode("متجر السلام للتجارة ".repeat(40)));
  const cut = arabic.slice(0, length - (length % 2));
  return cut + "x".repeat(length - cut.length);
}

describe.skipIf(!existsSync(ZBARIMG))("QR symbols read back by zbarimg", () => {
  const versions = Array.from({ length: 22 }, (_, i) => i + 1);
  it.each(versions.flatMap((version) => ["ascii", "base64", "arabic"].map((kind) => [version, kind] as const)))(
    "version %i, %s payload filling it",
    (version, kind) => {
      const text = payload(kind, QR_BYTE_CAPACITY.M[version - 1] as number);
      const code = encodeQrText(text);
      expect(code.version).toBe(version);
      expect(decode(code, `${version}-${kind}`)).toEqual(Buffer.from(text, "latin1"));
    },
  );
});

describe("QR encoding", () => {
  it.each([
    [180, 9, 53],
    [200, 10, 57],
    [779, 22, 105],
  ])("%i characters take version %i (%i modules)", (length, version, size) => {
    const code = encodeQrText("a".repeat(length));
    expect([code.version, code.size, code.modules.length, code.modules[0]?.length]).toEqual([version, size, size, size]);
  });

  it.each([
    ["780 characters", "a".repeat(780), "payload of 780 bytes exceeds QR version 22-M capacity (779 bytes)"],
    ["a character above U+00FF", "فاتورة", "encodeQrText expects single-byte text; encode UTF-8 first"],
  ])("refuses %s, and its SVG is empty", (_name, text, message) => {
    expect(() => encodeQrText(text)).toThrow(message);
    expect(qrCodeSvg(text)).toBe("");
  });

  it("draws a 200-character text as a 65-unit SVG with a quiet zone", () => {
    const svg = qrCodeSvg("a".repeat(200), "qr");
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" class="qr" viewBox="0 0 65 65" shape-rendering="crispEdges" role="img">/);
    // The finder's top-left corner module sits at the quiet zone's edge.
    expect(svg).toContain('d="M4,4h1v1h-1z');
  });

  it("keeps a class attribute from carrying markup", () => {
    expect(qrCodeSvg("x", '"><script>')).toContain('class="script"');
  });
});
