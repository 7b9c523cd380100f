import { describe, expect, it } from "vitest";
import { keypadEntry, type KeypadKey } from "./keypad-entry";

const money = { decimals: 2, maxLength: 12 };

describe("keypadEntry", () => {
  it.each<[string, KeypadKey, string]>([
    ["", "5", "5"],
    ["0", "7", "7"],
    ["", ".", "0."],
    ["12", ".", "12."],
    ["12.5", ".", "12.5"],
    ["12.5", "0", "12.50"],
    ["12.50", "1", "12.50"],
    ["12.50", "back", "12.5"],
    ["", "back", ""],
    ["12.50", "clear", ""],
  ])("%j then %s gives %j", (text, key, expected) => {
    expect(keypadEntry(text, key, money)).toBe(expected);
  });

  it("takes no point for an amount without decimals", () => {
    expect(keypadEntry("15", ".", { decimals: 0, maxLength: 12 })).toBe("15");
  });

  it("stops growing at its limit however long a key is held, and ignores keys it does not have", () => {
    let text = "";
    for (let i = 0; i < 10_000; i += 1) text = keypadEntry(text, "9", money);
    expect(text).toBe("9".repeat(12));
    expect(keypadEntry("1", "e" as KeypadKey, money)).toBe("1");
    expect(keypadEntry("1", "" as KeypadKey, money)).toBe("1");
  });
});
