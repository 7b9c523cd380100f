// A second tab on a shop whose database the first tab holds: the second can keep nothing,
// so selling stops there with the storage stop panel, while the first tab sells on.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CloudDouble } from "@wendrilo/cloud-double/server";
import { distDir, launchChromium, type Chromium } from "./chromium";
import { startCloudOnOwnPort } from "./cloud-on-own-port";
import { openShop } from "./sign-in";
import { serveStatic, type StaticServer } from "./static-server";


let server: StaticServer;
let browser: Chromium;
let cloud: CloudDouble;

beforeAll(async () => {
  server = await serveStatic(distDir);
  browser = await launchChromium({ serviceWorkers: "block" });
  cloud = await startCloudOnOwnPort(browser.context);
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  await cloud?.close();
});

describe("a second tab on the same shop", () => {
  it("shows the storage stop panel instead of the lock screen", async () => {
    const first = await browser.context.newPage();
    await openShop(first, server.origin, cloud);
    await first.getByText("من يعمل الآن؟").waitFor();

    const second = await browser.context.newPage();
    await second.goto(`${server.origin}/pos`);
    await second.getByText("البيع متوقّف: هذا المتصفح لا يحفظ شيئاً").waitFor({ timeout: 30_000 });
    expect(await second.getByText("من يعمل الآن؟").count()).toBe(0);
    expect(await second.getByRole("button", { name: "أعد تحميل الصفحة" }).count()).toBe(1);
    expect(await first.getByText("من يعمل الآن؟").count()).toBe(1);
  });
});
