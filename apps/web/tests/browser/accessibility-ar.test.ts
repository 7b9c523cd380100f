import { describe, expect, it } from "vitest";
import { seriousViolations } from "./axe-scan";
import { launchChromium } from "./chromium";
import { scanEveryScreenIn } from "./every-screen-scan";

// A scan that found nothing anywhere would also pass every row: it must name what it finds.
describe("the scan", () => {
  it("names a rule, its impact and its targets", async () => {
    const browser = await launchChromium();
    try {
      const page = await browser.context.newPage();
      await page.setContent('<html lang="en"><title>t</title><main><h1>t</h1><button id="mute"></button><input id="bare"></main></html>');
      expect(await seriousViolations(page)).toEqual(["button-name (critical): #mute", "label (critical): #bare"]);
    } finally {
      await browser.close();
    }
  });
});

scanEveryScreenIn("ar");
