// A second tab on a shop whose database the first tab holds: the second can keep nothing,
// so selling stops there with the storage stop panel, while the first tab sells on.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openShop } from "./sign-in";
import { serveTill, type ServedTill } from "./served-till";

let served: ServedTill;

beforeAll(async () => {
  served = await serveTill();
});
afterAll(async () => {
  await served?.close();
});

describe("a second tab on the same shop", () => {
  it("shows the storage stop panel instead of the lock screen", async () => {
    const first = await served.browser.context.newPage();
    await openShop(first, served.server.origin, served.cloud);
    await first.getByText("من يعمل الآن؟").waitFor();

    const second = await served.browser.context.newPage();
    await second.goto(`${served.server.origin}/pos`);
    await second.getByText("البيع متوقّف: هذا المتصفح لا يحفظ شيئاً").waitFor({ timeout: 30_000 });
    expect(await second.getByText("من يعمل الآن؟").count()).toBe(0);
    expect(await second.getByRole("button", { name: "أعد تحميل الصفحة" }).count()).toBe(1);
    expect(await first.getByText("من يعمل الآن؟").count()).toBe(1);
  });
});
