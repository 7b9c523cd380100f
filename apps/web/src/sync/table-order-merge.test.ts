import { describe, expect, it } from "vitest";
import { laterUpdatedAt, mergeTableOrderItems, tableOrderAmount } from "./table-order-merge";

const line = (id: string, fields: Record<string, unknown> = {}) => ({ id, productName: `dish ${id}`, qty: 2, ...fields });
const mark = (id: string, removedAt: string) => ({ id, removedAt });

describe("merging two copies of a table order", () => {
  it("joins lines by id, drops removed ones on both sides and keeps the earliest removal mark", () => {
    const primary = [line("A", { qty: 3 }), line("B"), mark("D", "2025-01-01T10:05:00Z"), { id: "", productName: "x" }, 7];
    const secondary = { version: 2, lines: [line("C"), line("A", { note: "old" }), line("B"), mark("B", "2025-01-01T10:09:00Z"), mark("D", "2025-01-01T10:01:00Z"), line("D")] };
    expect(mergeTableOrderItems(primary, JSON.stringify(secondary))).toEqual([
      line("A", { qty: 3 }),
      line("C"),
      mark("B", "2025-01-01T10:09:00Z"),
      mark("D", "2025-01-01T10:01:00Z"),
    ]);
  });

  it.each([
    // [primary fields, secondary fields, merged kitchen fields]
    ["sent: the larger quantity wins", { kitchenSentAt: "t2", kitchenSentQty: 1 }, { kitchenSentAt: "t1", kitchenSentQty: 2 },
      { kitchenSentAt: "t1", kitchenSentQty: 2 }],
    ["sent: equal quantities take the earlier time", { kitchenSentAt: "t2" }, { kitchenSentAt: "t1", kitchenSentQty: 2 },
      { kitchenSentAt: "t1", kitchenSentQty: 2 }],
    ["sent: a side without a time yields", { kitchenSentQty: 5 }, { kitchenSentAt: "t1", kitchenSentQty: 1.23456 },
      { kitchenSentAt: "t1", kitchenSentQty: 1.235 }],
    ["served: a negative quantity counts as none", { kitchenServedAt: "t1", kitchenServedQty: -4 }, { kitchenServedAt: "t2", kitchenServedQty: 0 },
      { kitchenServedAt: "t1", kitchenServedQty: 0 }],
    ["ready: the later time wins", { kitchenReadyAt: "t1", kitchenReadyQty: 2 }, { kitchenReadyAt: "t2", kitchenReadyQty: 1 },
      { kitchenReadyAt: "t2", kitchenReadyQty: 1 }],
    ["ready: equal times take the smaller quantity", { kitchenReadyAt: "t1", kitchenReadyQty: 2 }, { kitchenReadyAt: "t1", kitchenReadyQty: 1 },
      { kitchenReadyAt: "t1", kitchenReadyQty: 1 }],
    ["no side with a time leaves the fields out", { kitchenSentQty: 2 }, {}, {}],
  ])("%s", (_, primary, secondary, kitchen) => {
    const [merged] = mergeTableOrderItems([line("A", primary)], [line("A", { qty: 9, ...secondary })]);
    expect(merged).toEqual({ ...line("A"), ...kitchen });
  });

  it("reads an empty text as an empty list", () => {
    expect(mergeTableOrderItems("", [line("A")])).toEqual([line("A")]);
  });

  it.each([
    ["2025-01-01", "2025-01-02", "2025-01-02"],
    ["2025-01-02", "2025-01-01", "2025-01-02"],
    [null, "2025-01-01", "2025-01-01"],
  ])("takes the later updated_at of held %j and incoming %j", (held, incoming, expected) => {
    expect(laterUpdatedAt(held, incoming)).toBe(expected);
  });
});

describe("tableOrderAmount", () => {
  const line = (id: string, fields: Record<string, unknown>) => ({ id, productName: id, ...fields });
  it.each([
    ["amounts of the lines", [line("a", { amount: 250 }), line("b", { amount: 200 })], 450],
    ["price times quantity where a line has no amount", [line("a", { unitPrice: 1000, qty: 1.5 })], 1500],
    ["nothing for a line without numbers", [line("a", { amount: "250", unitPrice: null }), line("b", { amount: 1.5 })], 0],
    ["nothing for removal marks", [{ id: "a", removedAt: "2025-01-01T00:00:00Z", amount: 99 }], 0],
    ["the lines of a wrapped list", { version: 2, lines: [line("a", { amount: 7 })] }, 7],
    ["nothing for text that is not JSON", "[{", 0],
  ])("sums %s", (_label, items, sum) => {
    expect(tableOrderAmount(typeof items === "string" ? items : JSON.stringify(items))).toBe(sum);
  });
});
