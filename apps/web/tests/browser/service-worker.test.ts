import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { distDir, launchChromium, type Chromium } from "./chromium";
import { serveStatic, type StaticServer } from "./static-server";

let server: StaticServer;
let browser: Chromium;

beforeAll(async () => {
  server = await serveStatic(distDir);
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("the built application with its service worker", () => {
  it("boots, is taken over by the worker, and opens from the precache with the server gone", async () => {
    const page = await browser.context.newPage();
    await page.goto(`${server.origin}/`);
    await page.locator("#root main").waitFor();
    expect(await page.locator("#wn-boot-shell").count()).toBe(0);
    expect(await page.locator("#root main").getAttribute("data-host")).toBe("web");

    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const cached = await page.evaluate(async () => {
      const urls: string[] = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
      }
      return urls;
    });
    expect(cached).toEqual(expect.arrayContaining(["/index.html", "/manifest.webmanifest", "/registerSW.js", "/icon-maskable.svg"]));
    // Only the Arabic and Latin faces every screen uses; another script's faces wait for their language.
    const faces = cached.filter((url) => url.endsWith(".woff2"));
    expect(faces).toHaveLength(6);
    expect(faces.filter((url) => !url.startsWith("/assets/ibm-plex-sans-arabic-"))).toEqual([]);
    expect(cached.filter((url) => /wendrilo-desktop|\/sw\.js|favicon|apple-touch/.test(url))).toEqual([]);
    // What only the desktop bridge loads: its printer and its fingerprint reader.
    expect(cached.filter((url) => /\/assets\/(printer|hardware-id)-[\w-]{8}\.js$/.test(url))).toEqual([]);
    expect(cached.filter((url) => /\/assets\/(driver|worker-driver|simulator)-/.test(url))).toHaveLength(3);

    // Bengali drawn once is kept for the next time the till is offline.
    await page.evaluate(() => document.fonts.load('16px "Noto Sans Bengali"', "বাংলা"));
    await page.waitForFunction(async () => (await (await caches.open("wn-script-fonts")).keys()).length > 0);
    const kept = await page.evaluate(async () => (await (await caches.open("wn-script-fonts")).keys()).map((request) => new URL(request.url).pathname));
    expect(kept).toEqual([expect.stringMatching(/^\/assets\/noto-sans-bengali-bengali-400-normal-[\w-]+\.woff2$/)]);

    await server.close();
    const offline = await page.goto(`${server.origin}/pos/sales`);
    expect(offline?.fromServiceWorker()).toBe(true);
    await page.locator("#root main").waitFor();
    expect(await page.title()).toBe("ويندريلو — نظام نقاط البيع الذكي");
    expect(await page.locator("#wn-boot-shell").count()).toBe(0);
  });
});
