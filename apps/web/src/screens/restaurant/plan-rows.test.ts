import { describe, expect, it } from "vitest";
import type { FloorTable } from "../../restaurant/repository/tables";
import { planRows } from "./plan-rows";

const at = (name: string, posX: number, posY: number): FloorTable => ({
  uid: name,
  name,
  capacity: 4,
  status: "available",
  floor: "main",
  posX,
  posY,
  shape: "square",
  order: null,
});

const names = (tables: FloorTable[]) => planRows(tables).map((row) => row.map((table) => table.name));

describe("the floor's tables in rows", () => {
  it.each<[string, FloorTable[], string[][]]>([
    ["two rows of two, typed in any order", [at("T4", 200, 200), at("T1", 40, 40), at("T3", 40, 200), at("T2", 200, 40)], [["T1", "T2"], ["T3", "T4"]]],
    ["tables a little out of line share their row, ordered across it", [at("B", 300, 55), at("A", 10, 40), at("C", 150, 100)], [["A", "C", "B"]]],
    ["one far below starts a row of its own", [at("A", 0, 0), at("B", 0, 500)], [["A"], ["B"]]],
    ["tables in one place keep apart by name", [at("Y", 0, 0), at("X", 0, 0)], [["X", "Y"]]],
    ["a floor without tables", [], []],
  ])("%s", (_, tables, rows) => {
    expect(names(tables)).toEqual(rows);
  });
});
