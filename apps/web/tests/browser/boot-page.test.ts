import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { distDir, launchChromium, type Chromium } from "./chromium";
import { serveStatic, type StaticServer } from "./static-server";

let server: StaticServer;
let browser: Chromium;

beforeAll(async () => {
  server = await serveStatic(distDir);
  // The boot page is tested on its own: no service worker, and the entry module replaced.
  browser = await launchChromium({ serviceWorkers: "block" });
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const ENTRY = /\/assets\/index-[^/]+\.js$/;

// A page whose entry module is the given source (or fails to load when it is null), on a
// controlled clock.
async function open(path: string, entry: string | null, setup?: (page: Page) => Promise<unknown>): Promise<Page> {
  const page = await browser.context.newPage();
  await page.route(ENTRY, (route) =>
    entry === null
      ? route.fulfill({ status: 404, body: "" })
      : route.fulfill({ contentType: "text/javascript", body: entry }),
  );
  // The page's clock stands still unless a test moves it.
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1_000);
  await setup?.(page);
  await page.goto(server.origin + path);
  return page;
}

const visible = (page: Page, id: string) => page.locator(`#${id}`).isVisible();
const detail = (page: Page) => page.locator("#wn-boot-detail").textContent();

describe("boot watchdog", () => {
  it("fails after twenty seconds with nothing mounted, not before", async () => {
    const page = await open("/", "");
    await page.clock.runFor(19_999);
    expect(await visible(page, "wn-boot-waiting")).toBe(true);
    await page.clock.runFor(1);
    expect(await visible(page, "wn-boot-failed")).toBe(true);
    expect(await visible(page, "wn-boot-waiting")).toBe(false);
    expect(await detail(page)).toBe("boot timed out after 20s");
    await page.close();
  });

  it.each(["/display", "/display/", "/pos/display", "/pos/display//"])("shows only the display card on %s", async (path) => {
    const page = await open(path, "");
    expect(await visible(page, "wn-boot-till")).toBe(false);
    await page.clock.runFor(20_000);
    expect(await visible(page, "wn-boot-display")).toBe(true);
    expect(await visible(page, "wn-boot-failed")).toBe(false);
    expect(await visible(page, "wn-boot-reload")).toBe(false);
    await page.close();
  });

  it.each(["/displays", "/display/x", "/pos/sales"])("keeps the till card on %s", async (path) => {
    const page = await open(path, "");
    await page.clock.runFor(20_000);
    expect([await visible(page, "wn-boot-failed"), await visible(page, "wn-boot-display")]).toEqual([true, false]);
    await page.close();
  });

  it.each([
    ["an entry module that fails to load", null, /^failed to load: http:\/\/127\.0\.0\.1:\d+\/assets\/index-.+\.js$/],
    ["an entry module that throws", 'throw new Error("cannot start the till");', /cannot start the till/],
  ])("fails at once on %s", async (_, entry, text) => {
    const page = await open("/", entry);
    await page.locator("#wn-boot-failed").waitFor({ state: "visible" });
    expect(await detail(page)).toMatch(text);
    await page.close();
  });

  it("notes rejections without failing, and holds at most six notes", async () => {
    const rejections = "for (let i = 1; i <= 7; i++) Promise.reject(new Error(`note ${i}`));";
    const page = await open("/", rejections);
    await page.waitForFunction(() => document.getElementById("wn-boot-detail")?.textContent?.includes("note 6"));
    expect(await visible(page, "wn-boot-failed")).toBe(false);
    await page.clock.runFor(20_000);
    expect(await visible(page, "wn-boot-failed")).toBe(true);
    expect(await detail(page)).toBe(["note 1", "note 2", "note 3", "note 4", "note 5", "note 6"].join("\n"));
    await page.close();
  });

  it("leaves a missing style sheet or image as a note", async () => {
    const missing = 'const img = document.createElement("img"); img.src = "/nope.png"; document.body.append(img);';
    const page = await open("/", missing, (p) => p.route("**/nope.png", (route) => route.fulfill({ status: 404 })));
    await page.waitForFunction(() => document.getElementById("wn-boot-detail")?.textContent?.startsWith("failed to load"));
    expect(await visible(page, "wn-boot-failed")).toBe(false);
    await page.close();
  });

  it("removes the failure panel when the application mounts late", async () => {
    const late = 'setTimeout(() => document.getElementById("root").append(document.createElement("main")), 25000);';
    const page = await open("/", late);
    await page.clock.runFor(20_000);
    expect(await visible(page, "wn-boot-failed")).toBe(true);
    await page.clock.runFor(5_000);
    expect(await page.locator("#wn-boot-shell").count()).toBe(0);
    await page.close();
  });
});

describe("theme before first paint", () => {
  it.each([
    ["blue", "dark", "dark"],
    ["blue", "light", "light"],
    [null, "dark", "dark"],
    ["light", "dark", "light"],
    ["dark", "light", "dark"],
  ] as const)("wn-theme %j with a %s system preference gives %s", async (stored, scheme, theme) => {
    const page = await open("/", "", async (p) => {
      await p.emulateMedia({ colorScheme: scheme });
      if (stored !== null) await p.addInitScript((value) => localStorage.setItem("wn-theme", value), stored);
    });
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
    await page.close();
  });

  it("uses the light theme when storage throws", async () => {
    const page = await open("/", "", async (p) => {
      await p.emulateMedia({ colorScheme: "dark" });
      await p.addInitScript(() =>
        Object.defineProperty(window, "localStorage", {
          get() {
            throw new DOMException("denied", "SecurityError");
          },
        }),
      );
    });
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("light");
    await page.close();
  });
});

describe("reload after an update", () => {
  // The page believes a worker controlled it at load. Every reload the boot page asks for is
  // counted and cancelled, so the page stays to tell.
  async function changesAt(ms: number, times: number): Promise<number> {
    const page = await open("/", "", async (p) => {
      await p.addInitScript(() => {
        Object.defineProperty(ServiceWorkerContainer.prototype, "controller", { get: () => ({}) });
        const counter = window as unknown as { reloads: number };
        counter.reloads = 0;
        (window as unknown as { navigation: EventTarget }).navigation.addEventListener("navigate", (event) => {
          if ((event as Event & { navigationType: string }).navigationType !== "reload") return;
          counter.reloads += 1;
          event.preventDefault();
        });
      });
    });
    await page.clock.runFor(ms);
    const reloads = await page.evaluate((n) => {
      for (let i = 0; i < n; i++) navigator.serviceWorker.dispatchEvent(new Event("controllerchange"));
      return (window as unknown as { reloads: number }).reloads;
    }, times);
    await page.close();
    return reloads;
  }

  it.each([
    ["one change at 3 s", 3_000, 1, 1],
    ["two changes at 3 s", 3_000, 2, 1],
    ["a change at 16 s", 16_000, 1, 0],
  ])("%s", async (_, ms, times, reloads) => {
    expect(await changesAt(ms, times)).toBe(reloads);
  });
});
