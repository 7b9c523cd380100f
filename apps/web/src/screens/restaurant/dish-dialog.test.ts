import { describe, expect, it } from "vitest";
import type { ModifierGroup } from "../../restaurant/repository/tables";
import { togglePick } from "./dish-dialog";

const group = (maxSelect: number): ModifierGroup => ({
  uid: `g${maxSelect}`,
  nameAr: "إضافات",
  nameEn: "Extras",
  minSelect: 0,
  maxSelect,
  modifiers: ["a", "b", "c"].map((uid) => ({ uid, nameAr: uid, nameEn: uid, priceDelta: 0 })),
});

describe("picking a dish's modifiers", () => {
  it.each<[string, number, string[], string, string[]]>([
    ["a group of one choice swaps it", 1, ["a"], "b", ["b"]],
    ["touching a pick takes it off", 2, ["a", "b"], "a", ["b"]],
    ["a fuller group takes another below its maximum", 2, ["a"], "b", ["a", "b"]],
    ["and none past it", 2, ["a", "b"], "c", ["a", "b"]],
    ["picks of other groups stay", 1, ["x", "a"], "c", ["x", "c"]],
  ])("%s", (_, max, before, touched, after) => {
    expect([...togglePick(new Set(before), group(max), touched)].sort()).toEqual(after.sort());
  });
});
