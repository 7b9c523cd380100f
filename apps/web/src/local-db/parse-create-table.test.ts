import { describe, expect, it } from "vitest";
import { type ParsedColumn, parseCreateTable } from "./parse-create-table";
import { replicaTables, zatcaTables } from "./schema/tables";
import { tableStatements } from "./schema/render";

const col = (name: string, type: string, more: Partial<ParsedColumn> = {}): ParsedColumn => ({
  name,
  type,
  notNull: false,
  primaryKey: false,
  defaultExpression: null,
  ...more,
});

describe("parseCreateTable", () => {
  it.each([
    {
      why: "a comma inside a quoted default stays in the one column",
      sql: `CREATE TABLE IF NOT EXISTS "t" ("note" TEXT NOT NULL DEFAULT 'a, b', "n" INTEGER)`,
      columns: [col("note", "TEXT", { notNull: true, defaultExpression: "'a, b'" }), col("n", "INTEGER")],
    },
    {
      why: "a comma inside parentheses stays in the one column",
      sql: `create table t (p DECIMAL(10, 2) NOT NULL, d TEXT DEFAULT (strftime('%Y', 'now')))`,
      columns: [
        col("p", "DECIMAL(10, 2)", { notNull: true }),
        col("d", "TEXT", { defaultExpression: "(strftime('%Y', 'now'))" }),
      ],
    },
    {
      why: "keywords inside quotes are not marks",
      sql: `CREATE TABLE "t" ("k" TEXT DEFAULT 'NOT NULL PRIMARY KEY')`,
      columns: [col("k", "TEXT", { defaultExpression: "'NOT NULL PRIMARY KEY'" })],
    },
    {
      why: "doubled quotes stand for one, marks match in any case, a type may be empty, an unnamed piece is skipped",
      sql: `CREATE TABLE "we""ird" ("x""y" primary   key not\nnull, "z" NOT NULL, $bad TEXT)`,
      columns: [col('x"y', "", { primaryKey: true, notNull: true }), col("z", "", { notNull: true })],
    },
  ])("$why", ({ sql, columns }) => {
    expect(parseCreateTable(sql)?.columns).toEqual(columns);
  });

  it("sets table-level constraints apart, and only whole words mark one", () => {
    const table = parseCreateTable(
      `CREATE TABLE pairs (a TEXT, unique_code TEXT, CONSTRAINT c1 CHECK (a <> ''), PRIMARY KEY (a, unique_code), ` +
        `UNIQUE (a), CHECK (length(a) > 0), FOREIGN KEY (a) REFERENCES other (id))`,
    );
    expect(table?.name).toBe("pairs");
    expect(table?.columns.map((c) => c.name)).toEqual(["a", "unique_code"]);
    expect(table?.constraints).toHaveLength(5);
  });

  it.each([
    'CREATE INDEX IF NOT EXISTS "i" ON "t" ("a")',
    "CREATE TEMP TABLE t (a TEXT)",
    "CREATE TABLE t",
    'CREATE TABLE "unterminated (a TEXT)',
    "CREATE TABLE 1t (a TEXT)",
  ])("cannot read %j", (sql) => {
    expect(parseCreateTable(sql)).toBeUndefined();
  });

  it("reads every declared table back as declared", () => {
    for (const decl of [...replicaTables, ...zatcaTables]) {
      const parsed = parseCreateTable(tableStatements([decl])[0] ?? "");
      expect(parsed).toEqual({
        name: decl.name,
        constraints: [],
        columns: decl.columns.map((c) =>
          col(c.name, c.type, {
            notNull: c.notNull === true,
            primaryKey: c.primaryKey === true,
            defaultExpression: c.default ?? null,
          }),
        ),
      });
    }
  });
});
