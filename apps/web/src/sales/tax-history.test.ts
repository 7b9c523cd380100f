import { describe, expect, it } from "vitest";
import { endTaxRule, parseTaxHistory, taxInForce } from "./tax-history";

const TODAY = { ratePercent: 15, inclusive: true };
const FIVE = { until: "2018-01-01T00:00:00.000Z", ratePercent: 5, inclusive: true };
const FIFTEEN_EXCLUSIVE = { until: "2020-07-01T00:00:00.000Z", ratePercent: 15, inclusive: false };

describe("the shop's earlier tax rules", () => {
  const stored = endTaxRule(parseTaxHistory(endTaxRule([], FIVE, FIVE.until)), FIFTEEN_EXCLUSIVE, FIFTEEN_EXCLUSIVE.until);

  it.each([
    ["a sale before the first change", "2017-06-01T10:00:00.000Z", { ratePercent: 5, inclusive: true }],
    ["a sale at the moment a rule ended, under the next", "2018-01-01T00:00:00Z", { ratePercent: 15, inclusive: false }],
    ["a sale between the changes", "2019-06-01T10:00:00.000Z", { ratePercent: 15, inclusive: false }],
    ["a sale after the last change", "2024-06-01T10:00:00.000Z", TODAY],
    ["a sale whose time is no time", "yesterday", TODAY],
  ])("takes for %s the rule then", (_, at, rule) => {
    expect(taxInForce(parseTaxHistory(stored), TODAY, at)).toEqual(rule);
  });

  it.each([
    ["nothing stored", undefined],
    ["text that is no JSON", "{"],
    ["JSON that is no list", `{"until":"2018-01-01T00:00:00.000Z"}`],
    ["a huge text", `[${"0,".repeat(20_000)}0]`],
    ["deeply nested lists", `${"[".repeat(5_000)}${"]".repeat(5_000)}`],
  ])("reads %s as no history", (_, text) => {
    expect(parseTaxHistory(text)).toEqual([]);
  });

  it("leaves out entries that do not fit and puts the rest in order of time", () => {
    const text = JSON.stringify([
      FIFTEEN_EXCLUSIVE,
      { ...FIVE, ratePercent: 101 },
      { ...FIVE, ratePercent: "5" },
      { ...FIVE, until: "2018-01-01" },
      { ...FIVE, inclusive: 1 },
      null,
      FIVE,
    ]);
    expect(parseTaxHistory(text)).toEqual([FIVE, FIFTEEN_EXCLUSIVE]);
  });

  it("keeps the latest fifty rules", () => {
    let text = "[]";
    for (let year = 1950; year < 2010; year += 1) text = endTaxRule(parseTaxHistory(text), TODAY, `${year}-01-01T00:00:00.000Z`);
    const history = parseTaxHistory(text);
    expect([history.length, history[0]?.until]).toEqual([50, "1960-01-01T00:00:00.000Z"]);
  });
});
