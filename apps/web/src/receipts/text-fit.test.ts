import { describe, expect, it } from "vitest";
import { width } from "../sales/printer/width";
import { clipText, joinCells, labelValueCells, padText, ruleText, wrapText } from "./text-fit";

const measure = (text: string) => width(text, { collapseLamAlef: false });

describe("text fitting", () => {
  it.each([
    ["left", "ab", 5, "ab   "],
    ["right", "ab", 5, "   ab"],
    ["center", "ab", 5, " ab  "],
    ["left", "abcdef", 3, "abc"],
    ["left", "ab", 0, ""],
    ["left", "ab", -2, ""],
    // Harakat take no cell, so they do not count against the width.
    ["right", "سَلام", 5, " سَلام"],
  ] as const)("pads %s %j to %i", (align, text, w, expected) => {
    expect(padText(measure, text, w, align)).toBe(expected);
  });

  it("clips by whole code points, never half a surrogate pair", () => {
    expect(clipText(measure, "a😀b", 2)).toBe("a😀");
    expect(clipText(measure, "a😀b", 1)).toBe("a");
  });

  it.each([
    ["two words fill a line", "aa bb cc", 5, ["aa bb", "cc"]],
    ["an empty input line stays", "aa\n\nbb", 4, ["aa", "", "bb"]],
    ["double spaces drop empty words", "aa  bb", 5, ["aa bb"]],
    ["a long word is cut, its rest starts the next line", "abcdefg hi", 3, ["abc", "def", "g", "hi"]],
    ["no width gives no lines", "abc", 0, []],
  ])("wraps: %s", (_name, text, w, expected) => {
    expect(wrapText(measure, text, w)).toEqual(expected);
  });

  it("rules with the first character only, none at a negative width", () => {
    expect(ruleText(4, "=*")).toBe("====");
    expect(ruleText(3, "")).toBe("---");
    expect(ruleText(-1)).toBe("");
  });

  it("puts cells in reverse order and aligns them right by default in rtl", () => {
    const joined = joinCells(measure, [{ text: "a", width: 3 }, { text: "b", width: 2 }], "rtl");
    expect(joined.cells).toEqual([" b", "  a"]);
    expect(joined.text).toBe(" b  a");
  });

  it.each([
    ["ltr", "Total", "9.00", 12, "Total   9.00"],
    ["rtl", "المجموع", "9.00", 14, "9.00   المجموع"],
    // The label gives way so that a space always separates it from its value.
    ["ltr", "Subtotal", "1234.00", 12, "Subt 1234.00"],
    // A value wider than the line takes the whole line.
    ["ltr", "x", "123456", 4, "1234"],
  ] as const)("lays out a %s label and value", (direction, label, value, w, expected) => {
    expect(labelValueCells(measure, label, value, w, direction).text).toBe(expected);
  });
});

describe("text fitting of very long texts", () => {
  it("clips and wraps a 200008-character text without stalling", () => {
    const long = "ب".repeat(200_008);
    expect(clipText(measure, long, 32)).toBe("ب".repeat(32));
    const lines = wrapText(measure, `${long} end`, 32);
    expect(lines).toHaveLength(6251);
    expect(lines.at(-1)).toBe("بببببببب end");
  });
});
