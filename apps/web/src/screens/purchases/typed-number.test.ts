import { describe, expect, it } from "vitest";
import { typedMinor, typedQty } from "./typed-number";

describe("typed numbers", () => {
  it.each([["7", 700], ["7.5", 750], [" 0.01 ", 1], ["7.005", null], ["abc", null], ["", null], ["1e400", null], ["-2", -200]])(
    "the amount %j is %s minor units",
    (text, minor) => expect(typedMinor(text)).toBe(minor),
  );
  it.each([["8", 8], ["2.125", 2.125], ["2.0004", null], ["-1.5", -1.5], ["x", null], ["1e20", null]])("the quantity %j is %s", (text, qty) =>
    expect(typedQty(text)).toBe(qty));
});
