import { describe, expect, it } from "vitest";
import { offeredDonation, parseDonationSettings } from "./donation";
import { money } from "../common/money";

describe("round-up donation", () => {
  it.each([
    [4730, 10, 270],
    [5000, 10, 0],
    [4999, 1, 1],
    [0, 5, 0],
    [-250, 5, 0],
    [1, 5, 499],
  ] as const)("on %s rounding to %s offers %s", (total, roundTo, expected) => {
    expect(offeredDonation(money(total, "SAR"), roundTo)).toEqual(money(expected, "SAR"));
  });

  const valid = {
    enabled: true,
    roundTo: 5,
    partnerId: "food-bank",
    name: { nameAr: " بنك الطعام ", nameEn: "Food bank" },
  };

  it("reads valid settings with the names trimmed", () => {
    expect(parseDonationSettings(JSON.stringify(valid))?.name.nameAr).toBe("بنك الطعام");
    expect(parseDonationSettings(JSON.stringify({ ...valid, partnerId: null }))?.partnerId).toBeNull();
  });

  it.each([
    ["a round-to of 2", { ...valid, roundTo: 2 }],
    ["a partner id starting with a dash", { ...valid, partnerId: "-bank" }],
    ["a partner id of one letter", { ...valid, partnerId: "b" }],
    ["a partner id in capitals", { ...valid, partnerId: "Bank" }],
    ["a blank name", { ...valid, name: { nameAr: "   ", nameEn: "x" } }],
    ["a name of 81 letters", { ...valid, name: { nameAr: "x".repeat(81), nameEn: "x" } }],
  ])("refuses %s", (_, settings) => {
    expect(parseDonationSettings(JSON.stringify(settings))).toBeNull();
  });

  it("refuses text that is not JSON", () => {
    expect(parseDonationSettings("{")).toBeNull();
  });
});
