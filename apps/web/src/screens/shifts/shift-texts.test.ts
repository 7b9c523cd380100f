import { describe, expect, it } from "vitest";
import ar from "../../i18n/bundles/ar/shifts.json";
import bn from "../../i18n/bundles/bn/shifts.json";
import en from "../../i18n/bundles/en/shifts.json";
import hi from "../../i18n/bundles/hi/shifts.json";
import ur from "../../i18n/bundles/ur/shifts.json";
import { SHIFT_ERROR_TEXTS } from "../../shifts/shift-error";

type Tree = { [key: string]: string | Tree };
const keys = (tree: Tree, prefix = ""): string[] =>
  Object.entries(tree).flatMap(([key, value]) => (typeof value === "string" ? [prefix + key] : keys(value, `${prefix}${key}.`)));

describe("the shifts texts", () => {
  it("say every refusal in English exactly as the till's own messages", () => {
    expect(en.shifts.errors).toEqual(SHIFT_ERROR_TEXTS);
    expect(en.shifts.failed).toBe("The operation failed, please try again");
    expect(en.shifts.history.ownOnly).toBe("Only your own shifts are shown. A manager sees the rest of the team's.");
    expect(en.shifts.close.hiddenExpected).toBe("Shown once the count is entered");
    expect(en.shifts.close.overLimit).toBe("The difference is over the shop's limit ({{threshold}}).");
    expect(en.shifts.close.closingOnly).toBe("Closing is for a manager or the owner.");
    expect(en.shifts.duplicates).toBe("{{count}} shifts are open on this device");
  });

  it("cover the same keys in Arabic and English, and only known keys in the cashier languages", () => {
    const english = keys(en as Tree);
    expect(keys(ar as Tree)).toEqual(english);
    for (const bundle of [ur, bn, hi]) {
      const own = keys(bundle as Tree);
      expect(own.filter((key) => !english.includes(key))).toEqual([]);
      expect(own).toEqual(expect.arrayContaining(Object.keys(SHIFT_ERROR_TEXTS).map((code) => `shifts.errors.${code}`)));
    }
  });
});
