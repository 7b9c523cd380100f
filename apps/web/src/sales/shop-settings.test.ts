import { describe, expect, it } from "vitest";
import { readShopSettings } from "./shop-settings";

const read = (entries: Record<string, string>, account: string | null = null) =>
  readShopSettings(new Map(Object.entries(entries)), account);

describe("shop settings", () => {
  it.each([
    ["a Saudi account", {}, "SA", { country: "SA", currency: "SAR", tax: { ratePercent: 15, inclusive: true } }],
    ["an Egyptian account", {}, "EG", { country: "EG", currency: "EGP", tax: { ratePercent: 14, inclusive: false } }],
    ["a stored country over the account's", { "store.country": "EG" }, "SA", { country: "EG", currency: "EGP" }],
    [
      "stored values",
      { "store.currency": "SAR", "store.tax_rate_percent": "0.57", "store.tax_inclusive": "TRUE" },
      "EG",
      { currency: "SAR", tax: { ratePercent: 0.57, inclusive: true } },
    ],
    [
      "any other inclusive text as exclusive",
      { "store.tax_inclusive": "yes" },
      "SA",
      { tax: { ratePercent: 15, inclusive: false } },
    ],
    [
      "rates out of range or not numbers",
      { "store.tax_rate_percent": "101" },
      "SA",
      { tax: { ratePercent: 15, inclusive: true } },
    ],
    ["a blank rate", { "store.tax_rate_percent": " " }, "EG", { tax: { ratePercent: 14, inclusive: false } }],
    ["an unknown currency", { "store.currency": "USD" }, "SA", { currency: "SAR" }],
  ])("reads %s", (_, entries, account, expected) => {
    expect(read(entries, account)).toMatchObject(expected);
  });

  it.each([
    ["switched on", { enabled: true, roundTo: 5, partnerId: null, name: { nameAr: "بنك", nameEn: "Bank" } }, 5],
    ["switched off", { enabled: false, roundTo: 5, partnerId: null, name: { nameAr: "بنك", nameEn: "Bank" } }, null],
    ["malformed", { enabled: true, roundTo: 3 }, null],
  ])("offers the round-up only when %s", (_, value, roundTo) => {
    expect(read({ "sadaqah.settings": JSON.stringify(value) }, "SA")!.donation?.roundTo ?? null).toBe(roundTo);
  });

  it("offers no round-up when its setting is not JSON", () => {
    expect(read({ "sadaqah.settings": "{" }, "SA")!.donation).toBeNull();
  });

  it("shows no prices for a shop of unknown country", () => {
    expect(read({}, null)).toBeNull();
    expect(read({ "store.country": "AE" }, "US")).toBeNull();
  });

  it("reads the loyalty scheme, falling back where a number is not whole or too small", () => {
    expect(read({}, "SA")!.loyalty).toEqual({
      enabled: false,
      minorUnitsPerPoint: 100,
      pointValue: 1,
      minRedeemPoints: 0,
    });
    expect(
      read(
        {
          "loyalty.enabled": "1",
          "loyalty.minor_units_per_point": "250",
          "loyalty.point_value": "5",
          "loyalty.min_redeem_points": "20",
        },
        "SA",
      )!.loyalty,
    ).toEqual({ enabled: true, minorUnitsPerPoint: 250, pointValue: 5, minRedeemPoints: 20 });
    expect(
      read(
        { "loyalty.minor_units_per_point": "0", "loyalty.point_value": "1.5", "loyalty.min_redeem_points": "-1" },
        "SA",
      )!.loyalty,
    ).toEqual({ enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 });
  });
});
