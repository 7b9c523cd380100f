// An axe-core scan of every screen a signed-in owner can open, in Arabic and in English: the sign-in page,
// the choice of shop, the lock screen, each route with each of its tabs, and the customer display. A scan
// fails on any serious or critical violation and lists each one as rule (impact): targets.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CloudDouble } from "@wendrilo/cloud-double/server";
import { routePath } from "../../src/app/routes/path";
import { ROUTES } from "../../src/app/routes/route-table";
import { seriousViolations } from "./axe-scan";
import { distDir, launchChromium, type Chromium } from "./chromium";
import { startCloudOnOwnPort } from "./cloud-on-own-port";
import { openSignIn, pickShop, signInToCloud, unlockAsOwner, type ProductLanguage } from "./sign-in";
import { serveStatic, type StaticServer } from "./static-server";

let server: StaticServer;

beforeAll(async () => {
  server = await serveStatic(distDir);
});
afterAll(async () => {
  await server?.close();
});

// Each route as it opens, then each of its other tabs.
const SCREENS = ROUTES.flatMap((spec) => [
  { name: spec.name, path: routePath(spec.name) },
  ...spec.tabs.slice(1).map((tab) => ({ name: `${spec.name} / ${tab}`, path: routePath(spec.name, tab) })),
]);

// The page has drawn a screen and nothing on it is still loading.
async function settled(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    // The route's fallback while its module loads is a status line straight under the main landmark.
    const drawn = document.querySelector('#wn-main > :not(p[role="status"])');
    return drawn !== null && document.querySelector('[aria-busy="true"]') === null;
  });
  await page.waitForTimeout(250);
}

async function expectNoSeriousViolations(page: Page): Promise<void> {
  expect((await seriousViolations(page)).join("\n")).toBe("");
}

describe.each(["ar", "en"] as const)("every screen in %s", (language: ProductLanguage) => {
  let browser: Chromium;
  let cloud: CloudDouble;
  let page: Page;

  beforeAll(async () => {
    browser = await launchChromium({ serviceWorkers: "block" });
    cloud = await startCloudOnOwnPort(browser.context);
    page = await browser.context.newPage();
    await page.setViewportSize({ width: 1366, height: 768 });
  });
  afterAll(async () => {
    await browser?.close();
    await cloud?.close();
  });

  it("the sign-in page", async () => {
    await openSignIn(page, server.origin, language);
    await page.locator("form").first().waitFor();
    await expectNoSeriousViolations(page);
  });

  it("the choice of shop", async () => {
    await signInToCloud(page, cloud, language);
    await page.getByRole("button", { name: "بقالة النخيل" }).waitFor();
    await expectNoSeriousViolations(page);
  });

  it("the lock screen", async () => {
    await pickShop(page);
    await page.getByRole("button", { name: "صاحب المتجر" }).waitFor({ timeout: 60_000 });
    await expectNoSeriousViolations(page);
    await unlockAsOwner(page, language);
  });

  it.each(SCREENS)("$name", async ({ path }) => {
    // Two frames later the new route (or its loading line) has replaced the last one.
    await page.evaluate(async (next) => {
      history.pushState(null, "", next);
      dispatchEvent(new Event("wendrilo:navigate"));
      for (let frame = 0; frame < 2; frame++) await new Promise(requestAnimationFrame);
    }, path);
    await settled(page);
    expect(await page.locator(".wn-screen-failed, .wn-denied").count()).toBe(0);
    await expectNoSeriousViolations(page);
  });

  it("the customer display", async () => {
    const display = await browser.context.newPage();
    await display.setViewportSize({ width: 1366, height: 768 });
    await display.goto(`${server.origin}/display`);
    await display.getByRole("button", { name: "English" }).waitFor();
    if (language === "en") await display.getByRole("button", { name: "English" }).click();
    await expectNoSeriousViolations(display);
    await display.close();
  });
});
