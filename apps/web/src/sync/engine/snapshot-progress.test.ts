import { describe, expect, it } from "vitest";
import { readSnapshotProgressText } from "./snapshot-progress";

describe("stored snapshot progress", () => {
  it("reads a whole record", () => {
    const text = JSON.stringify({ version: 42, tables: ["a", "b"], tableIndex: 1, after: "U9" });
    expect(readSnapshotProgressText(text)).toEqual({ version: 42, tables: ["a", "b"], tableIndex: 1, after: "U9" });
  });

  it.each([
    ["", "empty"],
    ["{", "not JSON"],
    ["[]", "an array"],
    [JSON.stringify({ version: "42", tables: ["a"], tableIndex: 0, after: null }), "a text version"],
    [JSON.stringify({ version: 42, tables: ["a", 3], tableIndex: 0, after: null }), "a table name that is a number"],
    [JSON.stringify({ version: 42, tables: ["a"], tableIndex: 1, after: null }), "an index past the tables"],
    [JSON.stringify({ version: 42, tables: [], tableIndex: 0, after: null }), "no tables"],
    [JSON.stringify({ version: 42, tables: ["a"], tableIndex: 0.5, after: null }), "a fractional index"],
    [JSON.stringify({ version: 42, tables: ["a"], tableIndex: 0, after: 7 }), "an `after` that is a number"],
  ])("reads %j as none (%s)", (text) => {
    expect(readSnapshotProgressText(text)).toBeNull();
  });
});
