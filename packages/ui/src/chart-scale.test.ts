import { describe, expect, it } from "vitest";
import { chartScale, labelledPoints } from "./chart-scale";

describe("chartScale", () => {
  it.each<[string, number[], { min: number; max: number; ticks: number[] }]>([
    ["no days at all", [], { min: 0, max: 0, ticks: [0] }],
    ["days without sales", [0, 0, 0], { min: 0, max: 0, ticks: [0] }],
    ["one day", [1234], { min: 0, max: 1500, ticks: [0, 500, 1000, 1500] }],
    ["a single minor unit", [1], { min: 0, max: 1, ticks: [0, 1] }],
    ["sales over a week", [5000, 12_000, 7550, 0, 19_999], { min: 0, max: 20_000, ticks: [0, 5000, 10_000, 15_000, 20_000] }],
    ["a loss on one day", [3000, -1200, 800], { min: -2000, max: 3000, ticks: [-2000, -1000, 0, 1000, 2000, 3000] }],
    ["losses only", [-250, -990], { min: -1000, max: 0, ticks: [-1000, -800, -600, -400, -200, 0] }],
    [
      "the largest whole amount",
      [Number.MAX_SAFE_INTEGER],
      { min: 0, max: 1e16, ticks: [0, 2e15, 4e15, 6e15, 8e15, 1e16] },
    ],
    ["values that are no numbers", [Number.NaN, Infinity, 40], { min: 0, max: 40, ticks: [0, 10, 20, 30, 40] }],
  ])("%s", (_case, values, expected) => {
    expect(chartScale(values)).toEqual(expected);
  });

  it("holds every value, with zero among its ticks, on steps of 1, 2 or 5 times a power of ten", () => {
    for (const values of [[7, 93], [-1, 1], [123_456_789, -98_765], [99_999_999_999]]) {
      const { min, max, ticks } = chartScale(values);
      expect(min).toBeLessThanOrEqual(Math.min(...values));
      expect(max).toBeGreaterThanOrEqual(Math.max(...values));
      expect(ticks).toContain(0);
      const step = ticks[1]! - ticks[0]!;
      expect(step / 10 ** Math.floor(Math.log10(step))).toBeOneOf([1, 2, 5]);
      expect(ticks.length).toBeLessThanOrEqual(9);
    }
  });

  it("reads a long series without running out of stack", () => {
    const values = Array.from({ length: 500_000 }, (_, n) => n);
    expect(chartScale(values).max).toBe(500_000);
  });
});

describe("labelledPoints", () => {
  it.each<[number, number[]]>([
    [0, []],
    [1, [0]],
    [7, [0, 1, 2, 3, 4, 5, 6]],
    [8, [0, 2, 4, 6]],
    [31, [0, 5, 10, 15, 20, 25, 30]],
    [366, [0, 53, 106, 159, 212, 265, 318]],
  ])("labels %i days at %j", (count, expected) => {
    expect(labelledPoints(count)).toEqual(expected);
  });
});
