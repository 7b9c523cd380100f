import { describe, expect, it } from "vitest";
import { isIncomingNewer, isStaleCopy } from "./newer-wins";

describe("the newer copy of a row", () => {
  it.each([
    ["a later updated_at", { updated_at: "2025-01-02" }, { updated_at: "2025-01-01" }, true],
    ["an earlier updated_at", { updated_at: "2025-01-01" }, { updated_at: "2025-01-02" }, false],
    // Compared as text: ten sorts before nine.
    ["text order, not number order", { updated_at: 10 }, { updated_at: 9 }, false],
    ["a tie broken by the joined values", { updated_at: "t", name: "b" }, { updated_at: "t", name: "a" }, true],
    ["a tie lost on the joined values", { updated_at: "t", name: "a" }, { updated_at: "t", name: "b" }, false],
    ["an exact tie", { updated_at: "t", qty: 2 }, { updated_at: "t", qty: 2 }, true],
    // An absent key joins as "null", which sorts after the held "0".
    ["an absent key against a held value", { updated_at: "t" }, { updated_at: "t", qty: 0 }, true],
  ])("incoming wins with %s: %s", (_, incoming, held, expected) => {
    expect(isIncomingNewer(held, incoming)).toBe(expected);
  });

  it.each([
    [{ updated_at: "2025-01-02" }, { updated_at: "2025-01-01" }, true],
    [{ updated_at: "2025-01-01" }, { updated_at: "2025-01-02" }, false],
    [{ updated_at: 5 }, { updated_at: "2025-01-01" }, false],
    [{ updated_at: "2025-01-02" }, {}, false],
  ])("held %j against incoming %j is stale: %s", (held, incoming, expected) => {
    expect(isStaleCopy(held, incoming)).toBe(expected);
  });
});
