// A second tab on a shop whose database the first tab holds: the second can keep nothing,
// so selling stops there with the storage stop panel, while the first tab sells on.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startCloudDouble, type CloudDouble } from "@wendrilo/cloud-double/server";
import { distDir, launchChromium, type Chromium } from "./chromium";
import { serveStatic, type StaticServer } from "./static-server";

// The built front end talks to the stand-in on the build's cloud origin.
const CLOUD_PORT = Number(new URL(process.env.WENDRILO_CLOUD_ORIGIN ?? "http://127.0.0.1:8787").port);

let server: StaticServer;
let browser: Chromium;
let cloud: CloudDouble;

beforeAll(async () => {
  cloud = await startCloudDouble({ port: CLOUD_PORT, seed: "demo" });
  server = await serveStatic(distDir);
  browser = await launchChromium({ serviceWorkers: "block" });
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  await cloud?.close();
});

describe("a second tab on the same shop", () => {
  it("shows the storage stop panel instead of the lock screen", async () => {
    const first = await browser.context.newPage();
    await first.goto(`${server.origin}/pos`);
    await first.getByLabel("البريد الإلكتروني أو الجوال").fill(cloud.demo!.owner.email);
    await first.getByLabel("كلمة المرور").fill(cloud.demo!.owner.password);
    await first.getByRole("button", { name: "دخول", exact: true }).click();
    await first.getByRole("button", { name: "بقالة النخيل" }).click();
    await first.getByText("من يعمل الآن؟").waitFor();

    const second = await browser.context.newPage();
    await second.goto(`${server.origin}/pos`);
    await second.getByText("البيع متوقّف: هذا المتصفح لا يحفظ شيئاً").waitFor({ timeout: 30_000 });
    expect(await second.getByText("من يعمل الآن؟").count()).toBe(0);
    expect(await second.getByRole("button", { name: "أعد تحميل الصفحة" }).count()).toBe(1);
    expect(await first.getByText("من يعمل الآن؟").count()).toBe(1);
  });
});
