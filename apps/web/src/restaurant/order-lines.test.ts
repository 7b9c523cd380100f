import { describe, expect, it } from "vitest";
import { readOrderLines } from "./order-lines";
import { cutLine, largestRemainder, modifierText } from "./line-rules";

const good = { id: "a", productName: "شاي", qty: 1, unitPrice: 500 };

describe("reading an order's items", () => {
  it.each([
    { name: "text that is not JSON", items: "{not json", ids: [] },
    { name: "JSON that is not a list", items: '"lines"', ids: [] },
    { name: "an object holding its lines", items: JSON.stringify({ version: 2, lines: [good] }), ids: ["a"] },
    { name: "an object without lines", items: JSON.stringify({ version: 2 }), ids: [] },
    { name: "a line without an id", items: JSON.stringify([{ ...good, id: undefined }, { ...good, id: "" }]), ids: [] },
    { name: "a line without a product name", items: JSON.stringify([{ ...good, productName: 3 }]), ids: [] },
    { name: "a quantity of 0 or not a number", items: JSON.stringify([{ ...good, qty: 0 }, { ...good, qty: "1" }]), ids: [] },
    { name: "a price of 12.5", items: JSON.stringify([{ ...good, unitPrice: 12.5 }]), ids: [] },
    { name: "entries that are not objects", items: JSON.stringify([null, 7, [good], good]), ids: ["a"] },
    { name: "duplicate ids", items: JSON.stringify([good, good, { ...good, id: "a~2" }, good]), ids: ["a", "a~3", "a~2", "a~4"] },
    { name: "three lines of one id", items: JSON.stringify([good, good, good]), ids: ["a", "a~2", "a~3"] },
    { name: "a removal mark", items: JSON.stringify([{ id: "a", removedAt: "2025-01-01T00:00:00.000Z" }, { ...good, id: "b" }]), ids: ["b"] },
  ])("$name", ({ items, ids }) => {
    expect(readOrderLines(items).map((line) => line.id)).toEqual(ids);
  });

  it("drops malformed modifiers and recomputes the amount", () => {
    const modifiers = [
      { uid: "m1", nameAr: "جبن", priceDelta: 200 },
      { uid: "m2", nameAr: "", priceDelta: 100 },
      { uid: "m3", nameAr: "حار", priceDelta: -5 },
      { nameAr: "بصل", priceDelta: 0 },
    ];
    const [line] = readOrderLines([{ ...good, qty: 1.5, amount: 1, modifiers }]);
    expect(line!.modifiers.map((m) => m.uid)).toEqual(["m1"]);
    expect(line!.amount).toBe(750);
  });
});

describe("line rules", () => {
  it("shares an amount by largest remainder", () => {
    expect(largestRemainder(1000, [2, 1])).toEqual([667, 333]);
    expect(largestRemainder(1001, [1, 1])).toEqual([501, 500]);
    expect(largestRemainder(7, [0, 0])).toEqual([7, 0]);
  });

  it("cutting 2 of a line of 5 with 3 sent leaves the 3 sent on the staying line", () => {
    const [line] = readOrderLines([{ ...good, qty: 5, kitchenSentAt: "T", kitchenSentQty: 3, kitchenReadyAt: "R", kitchenReadyQty: 5 }]);
    const { staying, moved } = cutLine(line!, 2, new Set(["a"]));
    expect(staying).toMatchObject({ id: "a", qty: 3, amount: 1500, kitchenSentQty: 3, kitchenReadyQty: 3 });
    expect(moved).toMatchObject({ id: "a~2", qty: 2, amount: 1000, kitchenReadyAt: "R", kitchenReadyQty: 2 });
    expect(moved.kitchenSentAt).toBeUndefined();
  });

  it("writes modifiers in the language of the product's name", () => {
    const modifiers = [
      { uid: "1", groupUid: null, nameAr: "جبن", nameEn: "Cheese", priceDelta: 0 },
      { uid: "2", groupUid: null, nameAr: "حار", nameEn: "", priceDelta: 0 },
    ];
    expect(modifierText("برجر", modifiers)).toBe("جبن + حار");
    expect(modifierText("Burger", modifiers)).toBe("Cheese + حار");
  });
});
