// An axe-core scan of every screen a signed-in owner can open in one language: the sign-in page, the choice
// of shop, the lock screen, each route with each of its tabs, each settings section, a sale's payment and
// done dialogs, and the customer display. A scan fails on any serious or critical violation and lists each
// one as rule (impact): targets. Each language is a test file of its own, so the two run side by side.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { routePath } from "../../src/app/routes/path";
import { ROUTES } from "../../src/app/routes/route-table";
import { SETTINGS_SECTIONS } from "../../src/screens/settings/sections";
import { seriousViolations } from "./axe-scan";
import { openSignIn, pickShop, signInToCloud, unlockAsOwner, type ProductLanguage } from "./sign-in";
import { serveTill, type ServedTill } from "./served-till";

// Each route as it opens, then each of its other tabs.
const SCREENS = ROUTES.flatMap((spec) => [
  { name: spec.name, path: routePath(spec.name) },
  ...spec.tabs.slice(1).map((tab) => ({ name: `${spec.name} / ${tab}`, path: routePath(spec.name, tab) })),
]);

// The demo shop is Saudi: the sections of other countries' shops are not listed.
const SECTIONS = SETTINGS_SECTIONS.filter((section) => !("country" in section) || section.country === "SA").map((section) => section.name);

const WATER = "6281001000017";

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

// Opens a path of the till as its own links do; two frames later the new route (or its loading line) has
// replaced the last one.
async function go(page: Page, path: string): Promise<void> {
  await page.evaluate(async (next) => {
    history.pushState(null, "", next);
    dispatchEvent(new Event("wendrilo:navigate"));
    for (let frame = 0; frame < 2; frame++) await new Promise(requestAnimationFrame);
  }, path);
  await settled(page);
}

export function scanEveryScreenIn(language: ProductLanguage): void {
  describe(`every screen in ${language}`, () => {
    let served: ServedTill;
    let page: Page;
    beforeAll(async () => {
      served = await serveTill();
      page = await served.browser.context.newPage();
      await page.setViewportSize({ width: 1366, height: 768 });
    });
    afterAll(async () => {
      await served?.close();
    });

    it("the sign-in page", async () => {
      await openSignIn(page, served.server.origin, language);
      await page.locator("form").first().waitFor();
      await expectNoSeriousViolations(page);
    });

    it("the choice of shop", async () => {
      await signInToCloud(page, served.cloud, language);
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
      await go(page, path);
      expect(await page.locator(".wn-screen-failed, .wn-denied").count()).toBe(0);
      await expectNoSeriousViolations(page);
    });

    it.each(SECTIONS)("settings / %s", async (section) => {
      await go(page, routePath("settings"));
      await page.locator(`[data-section="${section}"]`).click();
      await page.locator(`[data-section="${section}"][aria-current="true"]`).waitFor();
      await settled(page);
      await expectNoSeriousViolations(page);
    });

    it("a sale's payment and done dialogs", async () => {
      await go(page, routePath("sales"));
      const scan = page.locator("#wn-scan-input");
      await scan.fill(WATER);
      await scan.press("Enter");
      await page.locator("table.wn-cart tbody tr").first().waitFor();
      await scan.press("F2");
      await page.locator("[name=tender-0]").waitFor();
      await expectNoSeriousViolations(page);
      await page.locator("[name=tender-0]").fill("10.00");
      await page.locator("[name=tender-0]").press("Enter");
      await page.locator("[name=tender-0]").waitFor({ state: "detached" });
      await page.getByRole("dialog").waitFor();
      await expectNoSeriousViolations(page);
      await page.keyboard.press("Escape");
    });

    it("the customer display", async () => {
      const display = await served.browser.context.newPage();
      await display.setViewportSize({ width: 1366, height: 768 });
      await display.goto(`${served.server.origin}/display`);
      await display.getByRole("button", { name: "English" }).waitFor();
      if (language === "en") await display.getByRole("button", { name: "English" }).click();
      await expectNoSeriousViolations(display);
      await display.close();
    });
  });
}
