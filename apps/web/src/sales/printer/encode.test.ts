import { describe, expect, it } from "vitest";
import { encode, encodeCodePoint } from "./encode";
import { reorder, type TextDirection, type VisualOrder } from "./reorder";
import { shape } from "./shape";
import { width } from "./width";
import { CODE_PAGE_IDS } from "./code-pages";

const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");
const ascii = (text: string) => hex(new TextEncoder().encode(text));
const ORDERS: VisualOrder[] = ["paragraph", "grid", "cell"];
const DIRECTIONS: TextDirection[] = ["rtl", "ltr"];

describe("encoding a line for a code page", () => {
  it.each<[string, string, string, TextDirection, VisualOrder, string]>([
    ["a word on cp864 is shaped and reversed", "سلام", "cp864", "rtl", "paragraph", "EF 9E D3"],
    ["a word on cp1256 is only reversed", "سلام", "cp1256", "rtl", "paragraph", "E3 C7 E1 D3"],
    ["harakat are dropped on cp864", "سَلَامٌ", "cp864", "rtl", "paragraph", "EF 9E D3"],
    ["harakat are dropped on cp1256, which has bytes for them", "سَلَامٌ", "cp1256", "rtl", "paragraph", "E3 C7 E1 D3"],
    ["a shadda is dropped too", "محمّد", "cp1256", "rtl", "paragraph", "CF E3 CD E3"],
    ["direction marks and joiners are dropped", "\u200fسلام\u200d", "cp1256", "rtl", "paragraph", "E3 C7 E1 D3"],
    ["a sign stays before its number", "الخصم -5", "cp1256", "rtl", "paragraph", `${ascii("-5 ")} E3 D5 CE E1 C7`],
    ["a plus sign too", "رصيد +12", "cp1256", "rtl", "paragraph", `${ascii("+12 ")} CF ED D5 D1`],
    ["a minus sign after a word is not taken", "- علي", "cp1256", "rtl", "paragraph", "ED E1 DA 20 2D"],
    ["a Latin run inside Arabic keeps its order", "كود ABC", "cp1256", "rtl", "paragraph", `${ascii("ABC ")} CF E6 DF`],
    ["brackets mirror in a right-to-left paragraph", "(سعر)", "cp1256", "rtl", "paragraph", "28 D1 DA D3 29"],
    ["a left-to-right paragraph is left in logical order", "سلام 5", "cp1256", "ltr", "paragraph", `D3 E1 C7 E3 ${ascii(" 5")}`],
    [
      "in grid order a price and a label keep their columns",
      "12.50      سلام",
      "cp1256",
      "rtl",
      "grid",
      `${ascii("12.50      ")} E3 C7 E1 D3`,
    ],
    [
      "in grid order a label and its padding keep their columns",
      "سلام ماء   3.00",
      "cp1256",
      "ltr",
      "grid",
      `C1 C7 E3 20 E3 C7 E1 D3 ${ascii("   3.00")}`,
    ],
    ["in cell order padding stays where it was", "  سلام   ", "cp1256", "rtl", "cell", `20 20 E3 C7 E1 D3 20 20 20`],
    ["% on cp864 is byte 25", "50%", "cp864", "ltr", "paragraph", "35 30 25"],
    ["the Arabic percent sign on cp864 is byte 25", "٥٠٪", "cp864", "rtl", "paragraph", "25 B5 B0"],
    ["a character absent from the page is ?", "€ 中", "cp864", "ltr", "paragraph", "3F 20 3F"],
    ["a character absent from cp437 is ?", "سلام", "cp437", "rtl", "paragraph", "3F 3F 3F 3F"],
    ["an astral character is one ?", "a😀b", "cp1256", "ltr", "paragraph", "61 3F 62"],
    ["a lone surrogate is one ?", "a\ud800b", "cp1256", "ltr", "paragraph", "61 3F 62"],
    ["a presentation-form alef after lam joins on cp864", "لﺎ", "cp864", "rtl", "paragraph", "9D"],
    ["lam and alef join across a fatha on cp864", "لَا", "cp864", "rtl", "paragraph", "9D"],
    ["a medial the page lacks prints as its initial", "بيت", "cp864", "rtl", "paragraph", "AA EA C8"],
    ["a hamza on the line prints on cp864", "ماء", "cp864", "rtl", "paragraph", "C1 A8 E5"],
  ])("%s", (_, text, page, direction, order, expected) => {
    expect(hex(encode(text, page, direction, order))).toBe(expected);
  });

  it.each(CODE_PAGE_IDS.flatMap((page) => ORDERS.flatMap((order) => DIRECTIONS.map((d) => [page, order, d] as const))))(
    "Latin text is unchanged on %s in %s order, %s",
    (page, order, direction) => {
      const text = "(Total) 12.50 SAR - x2.";
      expect(hex(encode(text, page, direction, order))).toBe(ascii(text));
    },
  );

  it("control characters in a text print as ?, never as printer commands", () => {
    const cases: [string, string][] = [
      ["\u001bp\u0000\u0019", "3F 70 3F 3F"],
      ["\u001dV\u0000", "3F 56 3F"],
      ["\u001bt\u0010\n\r\t\u007f\u0085\u009b", "3F 74 3F 3F 3F 3F 3F 3F 3F"],
    ];
    for (const page of CODE_PAGE_IDS) {
      for (const [text, expected] of cases) expect(hex(encode(text, page, "rtl", "paragraph"))).toBe(expected);
    }
  });

  it("fails on an unknown code page", () => {
    expect(() => encode("a", "cp850", "rtl", "paragraph")).toThrow(new RangeError("unknown code page: cp850"));
  });
});

describe("a presentation form the page lacks", () => {
  // Beh's forms: isolated FE8F, final FE90, initial FE91, medial FE92.
  it.each<[string, [number, number][], number]>([
    ["takes the initial first", [[0xfe91, 1], [0xfe90, 2], [0xfe8f, 3]], 1],
    ["then the final", [[0xfe90, 2], [0xfe8f, 3]], 2],
    ["then the isolated", [[0xfe8f, 3]], 3],
    ["else prints ?", [[0xfe8e, 4]], 0x3f],
  ])("medial %s", (_, entries, expected) => {
    expect(encodeCodePoint(0xfe92, new Map(entries))).toBe(expected);
  });

  it("never falls back to a form of another letter", () => {
    // Just below teh's isolated form FE95 lie teh marbuta's forms.
    expect(encodeCodePoint(0xfe95, new Map([[0xfe94, 1], [0xfe93, 2]]))).toBe(0x3f);
  });
});

describe("shaping", () => {
  const codes = (text: string) => Array.from(text, (c) => (c.codePointAt(0) as number).toString(16).toUpperCase());

  it.each<[string, string, Parameters<typeof shape>[1], string[]]>([
    ["a dual-joining word", "بيت", {}, ["FE91", "FEF4", "FE96"]],
    ["a right-joining letter breaks the join after it", "دب", {}, ["FEA9", "FE8F"]],
    ["tatweel joins both ways", "ـبـ", {}, ["640", "FE92", "640"]],
    ["a letter outside the basic block joins nothing", "بپب", {}, ["FE8F", "67E", "FE8F"]],
    ["harakat do not break a join", "بَت", {}, ["FE91", "FE96"]],
    ["harakat kept when asked", "بَت", { stripHarakat: false }, ["FE91", "64E", "FE96"]],
    ["lam-alef becomes one ligature", "سلا", {}, ["FEB3", "FEFC"]],
    ["lam with alef madda, hamza above and below", "لآ لأ لإ", {}, ["FEF5", "20", "FEF7", "20", "FEF9"]],
    ["no ligature when asked", "لا", { ligatures: false }, ["FEDF", "FE8E"]],
    ["a presentation form is reshaped in context", "ﺏﺏ", {}, ["FE91", "FE90"]],
    ["hamza joins nothing and takes its one form", "بءب", {}, ["FE8F", "FE80", "FE8F"]],
  ])("%s", (_, text, options, expected) => {
    expect(codes(shape(text, options))).toEqual(expected);
  });
});

describe("reordering", () => {
  it.each<[string, VisualOrder, TextDirection, string]>([
    ["abc", "paragraph", "rtl", "abc"],
    ["أ ب", "paragraph", "rtl", "ب أ"],
    ["أ ب", "paragraph", "ltr", "أ ب"],
    ["", "paragraph", "rtl", ""],
    ["x [أب] y", "grid", "ltr", "x [بأ] y"],
    ["أ (ب) ج", "grid", "rtl", "ج (ب) أ"],
    ["12 أب  ", "cell", "rtl", "بأ 12  "],
    ["  ab  ", "cell", "rtl", "  ab  "],
  ])("%j in %s order, %s", (text, order, direction, expected) => {
    expect(reorder(text, order, direction)).toBe(expected);
  });

  it("keeps harakat with their letter", () => {
    expect(reorder("بَت", "paragraph", "rtl")).toBe("تبَ");
  });
});

describe("printed width", () => {
  it.each<[string, boolean, number]>([
    ["لا", true, 1],
    ["لا", false, 2],
    ["لﺎ", true, 1],
    ["لَا", true, 1],
    ["لآ لأ لإ", true, 5],
    ["لٓا", true, 2],
    ["ﻻ", true, 1],
    ["سلام", true, 3],
    ["سَلَامٌ", false, 4],
    ["a\u200fb", true, 2],
    ["a😀b", true, 3],
    ["\u001bp\u0000", true, 3],
  ])("%j with collapseLamAlef %s is %i", (text, collapseLamAlef, expected) => {
    expect(width(text, { collapseLamAlef })).toBe(expected);
  });
});
