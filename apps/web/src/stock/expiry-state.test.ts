import { describe, expect, it } from "vitest";
import { expiryState } from "./expiry-state";

describe("how near an expiry is", () => {
  it.each([
    [-3, { kind: "expired", days: 3 }],
    [0, { kind: "today", days: 0 }],
    [5, { kind: "soon", days: 5 }],
    [null, { kind: "unreadable", days: null }],
    [Number.NaN, { kind: "unreadable", days: null }],
  ])("%s days left is %j", (days, state) => expect(expiryState(days)).toEqual(state));
});
