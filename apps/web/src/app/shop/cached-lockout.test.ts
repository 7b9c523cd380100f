import { describe, expect, it } from "vitest";
import { lockOnClock, SHOP } from "../../staff/offline/testing";
import { cachedLockoutMinutes } from "./cached-lockout";

describe("the cached lockout minutes of a shop", () => {
  it("are unknown until the shop's sign-in settings were cached on this device", async () => {
    const { lock } = lockOnClock();
    expect(await cachedLockoutMinutes(lock, SHOP)()).toBeNull();
    await lock.rememberPolicy("OTHER", "OTHER", { lockoutMinutes: 60 });
    expect(await cachedLockoutMinutes(lock, SHOP)()).toBeNull();
  });

  it.each([
    [{ lockoutMinutes: 1440 }, 1440],
    [{ lockoutMinutes: 0 }, 0],
    [{}, 5],
    // A cached value that is not a count reads as the default, as the sign-in itself reads it.
    [{ lockoutMinutes: "1e9" }, 5],
    [{ lockoutMinutes: -30 }, 5],
    [{ lockoutMinutes: Number.POSITIVE_INFINITY }, 5],
  ])("read %j as %j", async (settings, minutes) => {
    const { lock } = lockOnClock();
    await lock.rememberPolicy(SHOP, SHOP, settings);
    expect(await cachedLockoutMinutes(lock, SHOP)()).toBe(minutes);
  });
});
