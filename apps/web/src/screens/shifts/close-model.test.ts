import { describe, expect, it } from "vitest";
import { initialCount, readClose, type CloseDraft } from "./close-model";

const OPEN = { blindCount: false, varianceThreshold: 500 };
const BLIND = { blindCount: true, varianceThreshold: 500 };
const draft = (countText: string, more: Partial<CloseDraft> = {}): CloseDraft => ({ countText, pieces: [], submitted: false, ...more });

describe("the close form's decisions", () => {
  it("starts at the expected amount, or empty when counting blind", () => {
    expect([initialCount(16_500, OPEN), initialCount(16_500, BLIND)]).toEqual(["165.00", ""]);
  });

  it.each([
    ["open count, typed", OPEN, draft("160.00"), 0, { counted: 16_000, showExpected: true, shown: -500, needsReason: false, canSubmit: true }],
    ["open count, short beyond the limit", OPEN, draft("159.99"), 0, { counted: 15_999, showExpected: true, shown: -501, needsReason: true, canSubmit: true }],
    ["blind, nothing typed", BLIND, draft(""), 0, { counted: null, showExpected: false, shown: null, needsReason: false, canSubmit: false }],
    ["blind, typed before submit", BLIND, draft("170"), 0, { counted: 17_000, showExpected: true, shown: null, needsReason: false, canSubmit: true }],
    ["blind, after the first submit", BLIND, draft("170", { submitted: true }), 0, { counted: 17_000, showExpected: true, shown: 500, needsReason: false, canSubmit: true }],
    ["a negative count", OPEN, draft("-5"), 0, { counted: null, showExpected: true, shown: null, needsReason: false, canSubmit: false }],
    ["three decimals", OPEN, draft("1.005"), 0, { counted: null, showExpected: true, shown: null, needsReason: false, canSubmit: false }],
    ["carts parked", OPEN, draft("165"), 2, { counted: 16_500, showExpected: true, shown: 0, needsReason: false, canSubmit: false }],
  ])("%s", (_, policy, typed, held, want) => {
    const reading = readClose(typed, 16_500, policy, held);
    expect({
      counted: reading.counted,
      showExpected: reading.showExpected,
      shown: reading.shownVariance?.amount ?? null,
      needsReason: reading.needsReason,
      canSubmit: reading.canSubmit,
    }).toEqual(want);
  });

  it.each([
    ["two 5.00 and three 1.00", [{ denomination: "5", count: "2" }, { denomination: "1.00", count: "3" }], { "500": 2, "100": 3 }, 1_300],
    ["the same note twice", [{ denomination: "5", count: "1" }, { denomination: "5.00", count: "1" }], { "500": 2 }, 1_000],
    ["blank rows", [{ denomination: " ", count: "" }], null, null],
    ["a count that is no number", [{ denomination: "5", count: "two" }], "unreadable", null],
    ["a zero note", [{ denomination: "0", count: "2" }], "unreadable", null],
  ])("reads the breakdown: %s", (_, pieces, breakdown, sum) => {
    const reading = readClose(draft("13", { pieces }), 0, OPEN, 0);
    expect([reading.breakdown, reading.breakdownSum, reading.canSubmit]).toEqual([breakdown, sum, breakdown !== "unreadable"]);
  });
});
