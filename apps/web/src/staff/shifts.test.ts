import { describe, expect, it } from "vitest";
import { mayCloseShift, mayOpenShift, mayReadShift } from "./shifts";

describe("shift rights", () => {
  it.each<[string | null, string, string | null, boolean]>([
    ["cashier", "u1", "u1", true],
    ["cashier", "u1", "u2", false],
    ["cashier", "u1", null, false],
    ["cashier", "", "", false],
    ["viewer", "u1", "u2", true],
    ["manager", "u1", "u2", true],
    ["accountant", "u1", "u1", false],
    ["Cashier", "u1", "u1", false],
  ])("%s %j reading the shift of %j: %j", (role, uid, owner, expected) => {
    expect(mayReadShift({ role, uid }, owner, { tenantId: "t1" })).toBe(expected);
  });

  it("lets anyone read when no staff member is signed in", () => {
    expect(mayReadShift(null, "u2")).toBe(true);
  });

  it.each<[string | null, boolean]>([
    ["owner", true],
    ["admin", true],
    ["manager", true],
    ["cashier", false],
    ["viewer", false],
    ["accountant", false],
    ["Manager", false],
    [null, false],
  ])("%s may open and close shifts: %j", (role, expected) => {
    expect(mayOpenShift(role, "t1")).toBe(expected);
    expect(mayCloseShift(role, "t1")).toBe(expected);
  });
});
