import { describe, expect, it } from "vitest";
import { marginHint } from "./margin";

describe("the margin hint", () => {
  it.each([
    [1000, 700, { percent: 30, thin: false }],
    [1000, 860, { percent: 14, thin: true }],
    [1000, 850, { percent: 15, thin: false }],
    [1000, 1200, { percent: -20, thin: true }],
    [0, 700, null],
    [null, 700, null],
  ])("retail %s at cost %s", (retail, cost, hint) => expect(marginHint(retail, cost)).toEqual(hint));
});
