// Browser receipts in Chromium: the printed document, its page size, the QR image and the hidden frame.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fitPageHeight } from "../../src/receipts/print-html";
import { qrCodeSvg } from "../../src/receipts/qr-code";
import { receiptDocument } from "../../src/receipts/receipt-document";
import { receiptHtml } from "../../src/receipts/receipt-html";
import { egp, sampleReceipt } from "../../src/receipts/testing/sample-receipt";
import { launchChromium, type Chromium } from "./chromium";
import { serveStatic, type StaticServer } from "./static-server";

const pageRoot = fileURLToPath(new URL("./receipts-page", import.meta.url));
const outDir = mkdtempSync(join(tmpdir(), "wendrilo-receipts-page-"));
let server: StaticServer;
let browser: Chromium;

beforeAll(async () => {
  await build({ configFile: false, root: pageRoot, logLevel: "error", build: { outDir, emptyOutDir: true } });
  server = await serveStatic(outDir);
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  rmSync(outDir, { recursive: true, force: true });
});

function run(command: string, args: string[]): string {
  return execFileSync(command, args, { stdio: ["ignore", "pipe", "ignore"] }).toString("latin1");
}

async function withPage<T>(use: (page: Page) => Promise<T>): Promise<T> {
  const page = await browser.context.newPage();
  try {
    return await use(page);
  } finally {
    await page.close();
  }
}

describe("the QR image in Chromium", () => {
  const utf8Arabic = Buffer.from("فاتورة ضريبية مبسطة — متجر السلام").toString("latin1");
  it.each([
    ["ascii, version 10", "a".repeat(200)],
    ["base64", Buffer.from("\x01\x0bSalam Store\x02\x0f300000000000003\x03\x142026-03-01T10:05:00Z").toString("base64")],
    ["Arabic UTF-8", utf8Arabic],
    ["the largest, version 22", "Z".repeat(779)],
  ])("decodes %s to the same bytes", async (_name, text) => {
    const png = await withPage(async (page) => {
      await page.setContent(`<div id="qr" style="width:420px;height:420px">${qrCodeSvg(text)}</div><style>svg{width:420px;height:420px;display:block}</style>`);
      return page.locator("#qr svg").screenshot();
    });
    const file = join(outDir, "qr.png");
    writeFileSync(file, png);
    const decoded = run("zbarimg", ["--quiet", "--raw", "-Sbinary", file]).replace(/\n$/, "");
    expect(decoded).toBe(text);
  });
});

const receipt = sampleReceipt({
  storeName: "Salam <Tea> & Co",
  discount: egp(0),
  changeDue: egp(0),
  payments: [{ label: "Card", amount: egp(9120) }],
  zatcaQrBase64: "AQVTYWxhbQ==",
});
const html = receiptHtml(receiptDocument(receipt), 80);

describe("the browser receipt", () => {

  it("prints inserted texts literally and shows the discount and change rows at zero", async () => {
    const seen = await withPage(async (page) => {
      await page.setContent(html);
      return {
        heading: await page.locator("h1").textContent(),
        rows: await page.locator(".row").allTextContents(),
        marker: await page.locator("body").getAttribute("data-wendrilo-print"),
        qr: await page.locator(".qr svg").count(),
      };
    });
    expect(seen.heading).toBe("Salam <Tea> & Co");
    expect(seen.rows).toEqual(expect.arrayContaining(["Discount0.00", "Change0.00"]));
    expect(seen).toMatchObject({ marker: "receipt", qr: 1 });
  });

  it("prints to a PDF page 80 mm wide and as tall as the receipt", async () => {
    const pdf = await withPage(async (page) => {
      await page.setContent(html);
      await page.evaluate(`(${fitPageHeight.toString()})(document, 80)`);
      return page.pdf({ preferCSSPageSize: true, printBackground: true });
    });
    const file = join(outDir, "receipt.pdf");
    writeFileSync(file, pdf);
    const info = run("pdfinfo", [file]);
    expect(info).toMatch(/^Pages:\s+1$/m);
    const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info) ?? [];
    expect(Number(width)).toBeCloseTo(226.8, 0);
    expect(Number(height)).toBeLessThan(842);
  });
});

describe("printing through a hidden frame", () => {
  async function openPage(): Promise<Page> {
    const page = await browser.context.newPage();
    // The page's clock stands still unless a test moves it.
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1_000);
    await page.goto(`${server.origin}/`);
    await page.waitForFunction(() => "receiptsPage" in globalThis);
    return page;
  }

  const start = (page: Page, html: string) =>
    page.evaluate((markup) => {
      const scope = globalThis as unknown as Record<string, any>;
      scope.outcome = "pending";
      scope.announced = [];
      addEventListener("wendrilo:print", (event) => scope.announced.push((event as CustomEvent).detail));
      scope.receiptsPage.printHtml({ html: markup, title: "INV-1", paperWidthMm: 80 }).then(
        () => (scope.outcome = "printed"),
        (error: Error) => (scope.outcome = error.message),
      );
    }, html);
  const outcome = (page: Page) => page.evaluate(() => (globalThis as unknown as { outcome: string }).outcome);
  const frames = (page: Page) => page.locator("iframe").count();

  it("fails a document that never loads after 15000 ms and removes its frame 1000 ms later", async () => {
    const page = await openPage();
    await start(page, "<p>no print marker</p>");
    await page.clock.runFor(14_999);
    expect(await outcome(page)).toBe("pending");
    await page.clock.runFor(1);
    expect(await outcome(page)).toBe("print document did not load");
    expect(await frames(page)).toBe(1);
    await page.clock.runFor(1_000);
    expect(await frames(page)).toBe(0);
    await page.close();
  });

  it("opens the print dialog once the receipt has loaded, sized to it, then removes the frame", async () => {
    const page = await openPage();
    await start(page, html);
    await page.waitForFunction(() => (globalThis as unknown as { outcome: string }).outcome !== "pending");
    expect(await outcome(page)).toBe("printed");
    expect(await page.evaluate(() => (globalThis as unknown as { announced: string[] }).announced)).toEqual(["INV-1"]);
    const frame = page.locator("iframe");
    expect(await frame.getAttribute("aria-hidden")).toBe("true");
    expect(await frame.getAttribute("title")).toBe("INV-1");
    expect(await frame.evaluate((el) => parseFloat((el as HTMLIFrameElement).style.height))).toBeGreaterThan(300);
    await page.clock.runFor(1_000);
    expect(await frames(page)).toBe(0);
    await page.close();
  });
});
