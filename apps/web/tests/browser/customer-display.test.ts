// The customer display in a browser, walked as a new user would: the owner signs in, opens the display
// from the cashier screen's settings (a blocked window first says so), scans two products, pays cash; the
// display follows in its own window, goes idle after the done screen, lets the customer pick English, and
// turns stale when the sales window closes.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openShop, unlockAsOwner } from "./sign-in";
import { serveTill, type ServedTill } from "./served-till";

const WATER = "6281001000017";
const JUICE = "6281001000024";

let served: ServedTill;

beforeAll(async () => {
  served = await serveTill();
});
afterAll(async () => {
  await served?.close();
});

describe("the customer display beside the till in a browser", () => {
  it("follows a sale from the cart to done, goes idle, speaks English on request, and goes stale without its till", { timeout: 180_000 }, async () => {
    const till = await served.browser.context.newPage();
    await openShop(till, served.server.origin, served.cloud);
    await unlockAsOwner(till);
    await till.getByRole("button", { name: "الإعدادات" }).click();
    await till.getByRole("button", { name: "شاشة الكاشير" }).click();
    const open = till.getByRole("button", { name: "افتح شاشة العميل" });

    // A browser that blocks the window: the cashier is told, and the switch stays off.
    await till.evaluate(() => {
      (window as unknown as { wnOpen: typeof window.open }).wnOpen = window.open;
      window.open = () => null;
    });
    await open.click();
    await till.getByText("منع المتصفح فتح النافذة — اسمح بالنوافذ المنبثقة لهذا الموقع ثم حاول مرة أخرى.").waitFor();
    expect(await till.getByRole("switch", { name: "شاشة العميل" }).isChecked()).toBe(false);
    await till.evaluate(() => {
      window.open = (window as unknown as { wnOpen: typeof window.open }).wnOpen;
    });

    const [display] = await Promise.all([served.browser.context.waitForEvent("page"), open.click()]);
    await display.waitForLoadState();
    expect(new URL(display.url()).pathname).toBe("/display");
    await till.getByRole("switch", { name: "شاشة العميل", checked: true }).waitFor();
    await display.getByText("أهلاً وسهلاً").waitFor();
    expect(await display.title()).toContain("شاشة العميل — ");
    // When the till last spoke, as the display's own page hears it.
    await display.evaluate(() => {
      const seen = window as unknown as { wnLast: number };
      seen.wnLast = Date.now();
      new BroadcastChannel("wendrilo:customer-display").onmessage = () => {
        seen.wnLast = Date.now();
      };
    });

    await till.locator("nav.wn-nav").getByRole("link", { name: "شاشة البيع" }).click();
    const scan = till.locator("#wn-scan-input");
    await scan.fill(WATER);
    await scan.press("Enter");
    await till.locator("table.wn-cart tbody tr").first().waitFor();
    await scan.fill(JUICE);
    await scan.press("Enter");
    await display.getByText("مشترياتك").waitFor();
    await display.getByText("عصير برتقال").waitFor();
    expect(await display.getByText("ماء ٣٣٠ مل").count()).toBe(1);
    await display.getByText("4.50").first().waitFor();

    await scan.press("F2");
    await display.getByText("المبلغ المستحق").waitFor();
    await till.locator("[name=tender-0]").fill("10.00");
    await till.locator("[name=tender-0]").press("Enter");
    await display.getByText("شكراً لتسوقك معنا").waitFor();
    const done = await display.locator("body").innerText();
    expect(done).toContain("المدفوع");
    expect(done).toContain("10.00");
    expect(done).toContain("الباقي");
    expect(done).toContain("5.50");

    // The done screen gives way to idle after fifteen seconds, while the till still shows its sale.
    await display.getByText("أهلاً وسهلاً").waitFor({ timeout: 20_000 });
    await display.getByRole("button", { name: "English" }).click();
    await display.getByText("Welcome").waitFor();

    // Without its till the display goes stale: more than ten seconds after the last message, and at most twelve,
    // as the display's own page sees the stale view drawn (the test's waits come later on a busy machine).
    const STALE = "This screen is not connected to the till";
    await display.evaluate((stale) => {
      const seen = window as unknown as { wnStaleAt: number };
      new MutationObserver((_, observer) => {
        if (!document.body.textContent?.includes(stale)) return;
        seen.wnStaleAt = Date.now();
        observer.disconnect();
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    }, STALE);
    await till.close();
    await display.getByText(STALE).waitFor({ timeout: 15_000 });
    const quiet = await display.evaluate(() => {
      const seen = window as unknown as { wnLast: number; wnStaleAt: number };
      return seen.wnStaleAt - seen.wnLast;
    });
    expect(quiet).toBeGreaterThan(10_000);
    expect(quiet).toBeLessThanOrEqual(12_500);
  });
});
