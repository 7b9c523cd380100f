import { describe, expect, it } from "vitest";
import { money } from "../common/money";
import { tillEventOutbox, tillEventRow, type TillEventContext } from "./till-event-row";

const context: TillEventContext = {
  uid: "01JTILLEVENT0000000000000A",
  tenantId: "shop",
  branchUid: "branch",
  deviceUid: "device",
  staffUid: "staff",
  now: "2025-03-10T12:00:00.000Z",
};

describe("till event rows", () => {
  it("carries the moment's product, quantity and amount, and its outbox event the whole row", () => {
    const row = tillEventRow(
      { kind: "cart_line_removed", productUid: "tea", qty: 2.5, amount: money(1250, "SAR") },
      context,
    );
    expect(Object.keys(row)).toEqual([
      "uid",
      "tenant_id",
      "branch_uid",
      "device_uid",
      "staff_uid",
      "kind",
      "occurred_at",
      "product_uid",
      "table_order_uid",
      "qty",
      "amount_minor",
      "currency",
      "reason",
      "created_at",
    ]);
    expect(row).toMatchObject({
      kind: "cart_line_removed",
      product_uid: "tea",
      qty: 2.5,
      amount_minor: 1250,
      currency: "SAR",
      reason: null,
    });
    const event = tillEventOutbox(row, "01JOUTBOX00000000000000000");
    expect(event).toMatchObject({
      table_name: "till_events",
      action: "insert",
      row_uid: row.uid,
      created_at: context.now,
    });
    expect(JSON.parse(event.payload)).toEqual(row);
  });

  it.each([
    ["  too cold  ", "too cold"],
    ["   ", null],
    [undefined, null],
    ["x".repeat(201), "x".repeat(200)],
  ])("keeps the reason %j as %j", (reason, expected) => {
    expect(tillEventRow({ kind: "ticket_cancelled", tableOrderUid: "t1", reason }, context).reason).toBe(expected);
  });

  it("leaves the data of a bare moment empty", () => {
    expect(tillEventRow({ kind: "drawer_opened_no_sale" }, context)).toMatchObject({
      product_uid: null,
      table_order_uid: null,
      qty: null,
      amount_minor: null,
      currency: null,
    });
  });
});
