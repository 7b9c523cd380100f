import { describe, expect, it } from "vitest";
import { approvalState, closePolicyOf } from "./close-policy";
import { readBreakdown } from "./count-breakdown";

describe("the close policy from the shop's settings", () => {
  it.each<[string, Record<string, string>, "SAR" | "EGP", { blindCount: boolean; varianceThreshold: number }]>([
    ["nothing set, SAR", {}, "SAR", { blindCount: false, varianceThreshold: 500 }],
    ["nothing set, EGP", {}, "EGP", { blindCount: false, varianceThreshold: 2000 }],
    ["an empty threshold", { "shifts.variance_threshold_minor": "" }, "EGP", { blindCount: false, varianceThreshold: 2000 }],
    ["a written threshold", { "shifts.variance_threshold_minor": " 0 " }, "SAR", { blindCount: false, varianceThreshold: 0 }],
    ["a negative threshold", { "shifts.variance_threshold_minor": "-5" }, "SAR", { blindCount: false, varianceThreshold: 500 }],
    ["a fractional threshold", { "shifts.variance_threshold_minor": "2.5" }, "SAR", { blindCount: false, varianceThreshold: 500 }],
    ["a huge threshold", { "shifts.variance_threshold_minor": "9".repeat(40) }, "SAR", { blindCount: false, varianceThreshold: 500 }],
    ["blind count on", { "shifts.blind_count": "true" }, "SAR", { blindCount: true, varianceThreshold: 500 }],
    ["blind count garbled", { "shifts.blind_count": "yes please" }, "SAR", { blindCount: false, varianceThreshold: 500 }],
  ])("%s", (_, settings, currency, policy) => {
    expect(closePolicyOf(new Map(Object.entries(settings)), currency)).toEqual(policy);
  });

  it.each([
    ["open", { status: "open" as const, approvedAt: null, expectedCash: null, closingCash: null }, "not_required"],
    ["approved", { status: "closed" as const, approvedAt: "t", expectedCash: 0, closingCash: 9_000 }, "approved"],
    ["over the limit", { status: "closed" as const, approvedAt: null, expectedCash: 1_000, closingCash: 1_501 }, "pending_approval"],
    ["at the limit", { status: "closed" as const, approvedAt: null, expectedCash: 1_000, closingCash: 500 }, "not_required"],
    ["without figures", { status: "closed" as const, approvedAt: null, expectedCash: null, closingCash: 9_000 }, "not_required"],
  ])("approval state: %s", (_, shift, state) => {
    expect(approvalState(shift, { blindCount: false, varianceThreshold: 500 })).toBe(state);
  });
});

describe("a stored count breakdown read back", () => {
  it.each<[string, unknown, unknown]>([
    ["counts", '{"500":2,"100":3}', { "500": 2, "100": 3 }],
    ["empty text", "", null],
    ["not JSON", "{500:2", null],
    ["a list", "[2,3]", null],
    ["a negative count", '{"500":-1}', null],
    ["a text count", '{"500":"2"}', null],
    ["not text", 42, null],
  ])("%s", (_, stored, read) => {
    expect(readBreakdown(stored)).toEqual(read);
  });
});
