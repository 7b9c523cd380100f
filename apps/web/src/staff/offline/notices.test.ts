import { describe, expect, it } from "vitest";
import ar from "../../i18n/bundles/ar/offline-sign-in.json";
import bn from "../../i18n/bundles/bn/offline-sign-in.json";
import en from "../../i18n/bundles/en/offline-sign-in.json";
import hi from "../../i18n/bundles/hi/offline-sign-in.json";
import ur from "../../i18n/bundles/ur/offline-sign-in.json";
import { bundleKey, NOT_IN_BRANCH, noticeOf } from "./notices";
import type { VerifyOutcome } from "./offline-lock";

const text = (bundle: unknown, key: string): unknown =>
  bundleKey(key).split(".").reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], bundle);
const placeholders = (value: string) => [...value.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

const outcomes: Array<[Exclude<VerifyOutcome, { kind: "ok" }>, string]> = [
  [{ kind: "invalid", attemptsRemaining: 2 }, "Those sign-in details are not correct."],
  [{ kind: "locked_out", retryAfterMinutes: 4 }, "Sign-in is locked. Try again in {{value}} minutes."],
  [{ kind: "not_enrolled" }, "You have not signed in on this device before, so it cannot check your details while it is offline. Use a device you have signed in on, or wait for the connection and sign in here once."],
  [{ kind: "expired", lastContactAt: 0, graceHours: 72 }, "This device has not reached the server for more than {{hours}} hours, so offline sign-in is no longer allowed on it. Reconnect to the internet, then sign in."],
  [{ kind: "disabled" }, "Offline sign-in is not enabled for this shop, so opening the till needs the server. The shop owner can turn it on in the staff sign-in settings."],
  [{ kind: "revoked", reason: "staff_deactivated" }, "The sign-in details saved on this device are no longer valid. Reconnect and sign in, or speak to the shop owner."],
  [{ kind: "unavailable" }, "This device cannot store sign-in details for offline use (storage is disabled in this browser). Sign-in will work again once the connection is back."],
];

describe("offline notices", () => {
  it.each(outcomes)("give the English text of %j", (outcome, english) => {
    expect(text(en, noticeOf(outcome).key)).toBe(english);
  });

  it("begin the below-floor text as the shop expects, with 6 digits", () => {
    const notice = noticeOf({ kind: "secret_below_floor" });
    expect(notice.values).toEqual({ digits: 6 });
    expect(text(en, notice.key)).toMatch(/^The current PIN is shorter than \{\{digits\}\} digits/);
  });

  it("exist in every language with the same placeholders as the English", () => {
    const keys = [...outcomes.map(([o]) => noticeOf(o).key), noticeOf({ kind: "secret_below_floor" }).key, NOT_IN_BRANCH.key, "offlineLock:signedInOffline"];
    for (const [language, bundle] of Object.entries({ ar, ur, bn, hi })) {
      for (const key of keys) {
        const value = text(bundle, key);
        expect([language, key, typeof value]).toEqual([language, key, "string"]);
        expect([language, key, placeholders(value as string)]).toEqual([language, key, placeholders(text(en, key) as string)]);
      }
    }
  });
});
