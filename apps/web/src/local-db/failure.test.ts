import { describe, expect, it } from "vitest";
import { classifyReplicaFailure } from "./failure";

describe("classifyReplicaFailure", () => {
  it.each([
    ["local database error: no such table: invoices", { kind: "lost", table: "invoices" }],
    ['no such table: "stock_movements"', { kind: "lost", table: "stock_movements" }],
    ["no such table: [shifts]", { kind: "lost", table: "shifts" }],
    ["SQLITE_CANTOPEN: unable to open database file", { kind: "driver", table: null }],
    ["replica worker crashed", { kind: "driver", table: null }],
    ["local database error: database disk image is malformed", { kind: "driver", table: null }],
    ["the local database is not open — call wendrilo_db_open first", { kind: "driver", table: null }],
    ["Failed to fetch", null],
    ["UNIQUE constraint failed: products.barcode", null],
  ])("classifies %j", (message, expected) => {
    const failure = classifyReplicaFailure(new Error(message));
    expect(failure === null ? null : { kind: failure.kind, table: failure.table }).toEqual(expected);
  });
});
