import { describe, expect, it } from "vitest";
import { mergeBranchDocuments } from "./branch-documents";

const doc = (branches: Record<string, unknown>, saved: Record<string, string> = {}) => JSON.stringify({ version: 1, branches, saved });
const T1 = "2026-01-01T10:00:00.000Z";
const T2 = "2026-01-01T11:00:00.000Z";

describe("joining two copies of a document of branch parts", () => {
  it.each([
    ["keeps the branch only the other copy has", doc({ a: [1] }, { a: T1 }), doc({ b: [2] }, { b: T1 }), { a: [1], b: [2] }, { a: T1, b: T1 }],
    ["takes the later saved part of a branch both have", doc({ a: [1] }, { a: T1 }), doc({ a: [2] }, { a: T2 }), { a: [2] }, { a: T2 }],
    ["keeps the primary's part on a tie or without times", doc({ a: [1] }), doc({ a: [2] }), { a: [1] }, {}],
    ["keeps a branch named like an object's own property as a plain entry", doc({}), '{"version":1,"branches":{"__proto__":[9]},"saved":{}}', { ["__proto__"]: [9] }, {}],
  ])("%s", (_, primary, secondary, branches, saved) => {
    const merged = JSON.parse(mergeBranchDocuments(primary, secondary) as string);
    expect(Object.entries(merged.branches)).toEqual(Object.entries(branches));
    expect(merged.saved).toEqual(saved);
    expect(Object.getPrototypeOf(merged.branches)).toBe(Object.prototype);
  });

  it.each([
    ["text that is not JSON", "{nope"],
    ["an array", "[1,2]"],
    ["branches that are not an object", '{"branches":[1]}'],
    ["no text at all", 42],
    ["a document nested ten thousand deep", `${"[".repeat(10_000)}${"]".repeat(10_000)}`],
  ])("answers the primary unchanged when the other copy is %s", (_, secondary) => {
    const primary = doc({ a: [1] }, { a: T1 });
    expect(mergeBranchDocuments(primary, secondary)).toBe(primary);
    expect(mergeBranchDocuments(secondary, primary)).toBe(secondary);
  });
});
