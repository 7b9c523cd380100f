import { describe, expect, it } from "vitest";
import { tenantTag } from "./tenant-tag";

describe("tenantTag", () => {
  it.each([
    ["", "811c9dc5"],
    ["a", "e40c292c"],
    // A code unit above 0xFF is hashed whole, not byte by byte.
    ["\u0645", "c008ca80"],
  ])("tags %j as %s", (shopId, tag) => {
    expect(tenantTag(shopId)).toBe(tag);
  });
});
