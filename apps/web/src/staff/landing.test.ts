import { describe, expect, it } from "vitest";
import { landingRoute } from "./landing";

describe("where a staff member starts", () => {
  it.each([
    ["cashier", "sales"],
    ["manager", "home"],
    ["owner", "home"],
    ["viewer", "home"],
    ["Cashier", "home"],
    [null, "home"],
    ["no-such-role", "home"],
  ] as const)("%s starts on %s", (role, route) => {
    expect(landingRoute(role)).toBe(route);
  });
});
