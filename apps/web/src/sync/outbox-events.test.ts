import { describe, expect, it } from "vitest";
import { pushEventFromOutboxRow } from "./outbox-events";

const row = (fields: Record<string, string> = {}) => ({
  uid: "E1", table_name: "products", action: "update", row_uid: "P1", payload: '{"uid":"P1","name_ar":"شاي"}', ...fields,
});

describe("push events from outbox rows", () => {
  it("maps the row's columns onto the event", () => {
    expect(pushEventFromOutboxRow(row())).toEqual({
      eventId: "E1", tableName: "products", action: "update", rowUid: "P1", payload: { uid: "P1", name_ar: "شاي" },
    });
  });

  it.each([
    ["an unknown action", { action: "upsert" }],
    ["a payload that is not JSON", { payload: "{uid" }],
    ["a payload that is an array", { payload: "[1,2]" }],
    ["a payload that is null", { payload: "null" }],
  ])("leaves a row with %s unsent", (_, fields) => {
    expect(pushEventFromOutboxRow(row(fields))).toBeNull();
  });
});
