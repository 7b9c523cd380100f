import { describe, expect, it } from "vitest";
import { createUlidMaker } from "./ulid";

const bytes = (...values: number[]) => () => Uint8Array.from({ length: 16 }, (_, i) => values[i] ?? 0);

describe("ids made in one millisecond", () => {
  it.each([
    { label: "the last digit steps up", random: [5, 5], second: "5500000000000001" },
    { label: "a full last digit carries", random: [0, ...Array(14).fill(0), 31], second: "0000000000000010" },
  ])("$label", ({ random, second }) => {
    const make = createUlidMaker(bytes(...random));
    const first = make(31);
    expect(make(31).slice(10)).toBe(second);
    expect(first.slice(0, 10)).toBe("000000000Z");
  });

  it("draws fresh digits when all sixteen overflow, and on the next millisecond", () => {
    let draws = 0;
    const make = createUlidMaker(() => {
      draws += 1;
      return new Uint8Array(16).fill(draws === 1 ? 31 : 2);
    });
    expect(make(7).slice(10)).toBe("Z".repeat(16));
    expect(make(7).slice(10)).toBe("2".repeat(16));
    expect(make(8).slice(10)).toBe("2".repeat(16));
    expect(draws).toBe(3);
  });

  it("keeps a thousand ids of one millisecond distinct and in order", () => {
    const make = createUlidMaker();
    const ids = Array.from({ length: 1000 }, () => make(42));
    expect(new Set(ids).size).toBe(1000);
    expect([...ids].sort()).toEqual(ids);
  });
});
