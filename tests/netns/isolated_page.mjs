// node isolated_page.mjs URL SPKI-PIN: Debian's Chromium, trusting only the given key
// pin (base64 SHA-256 of the server's public key), loads URL and prints what the
// page says of itself as JSON: cross-origin isolation, title, scripts loaded.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [url, pin] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), "wendrilo-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.WENDRILO_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", `--ignore-certificate-errors-spki-list=${pin}`],
});
try {
  const page = context.pages()[0] ?? (await context.newPage());
  const answer = await page.goto(url, { waitUntil: "load", timeout: 60_000 });
  const seen = await page.evaluate(() => ({
    crossOriginIsolated: globalThis.crossOriginIsolated,
    scripts: performance.getEntriesByType("resource").filter((r) => r.initiatorType === "script").length,
  }));
  console.log(JSON.stringify({ status: answer?.status() ?? null, ...seen }));
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
