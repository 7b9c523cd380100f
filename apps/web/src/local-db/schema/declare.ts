// The typed form in which the shop database's tables are declared. The SQL text
// is generated from these declarations, so a column's type, NOT NULL mark and
// default are written once.

export type ColumnType = "TEXT" | "INTEGER" | "REAL";

export interface ColumnDecl {
  readonly name: string;
  readonly type: ColumnType;
  readonly primaryKey?: true;
  readonly notNull?: true;
  /** An SQL expression, written after DEFAULT. */
  readonly default?: string;
}

export interface IndexDecl {
  readonly columns: readonly string[];
  readonly unique?: true;
  /** Given only where the name does not follow table_columns_index. */
  readonly name?: string;
  /** The condition of a partial index, without the WHERE keyword. */
  readonly where?: string;
}

export interface TableDecl {
  readonly name: string;
  readonly columns: readonly ColumnDecl[];
  readonly indexes: readonly IndexDecl[];
}

export interface SecretColumn {
  readonly table: string;
  readonly column: string;
}

/** An object of an earlier schema that every apply removes. */
export interface RetiredObject {
  readonly kind: "INDEX" | "TABLE";
  readonly name: string;
}

type ColumnMods = Pick<ColumnDecl, "notNull" | "default">;

/** NOT NULL without a default. */
export const NN: ColumnMods = { notNull: true };
/** NOT NULL with a default. */
export const nn = (defaultExpression: string): ColumnMods => ({ notNull: true, default: defaultExpression });

export const pk = (name: string): ColumnDecl => ({ name, type: "TEXT", primaryKey: true, notNull: true });
export const text = (name: string, mods: ColumnMods = {}): ColumnDecl => ({ name, type: "TEXT", ...mods });
export const int = (name: string, mods: ColumnMods = {}): ColumnDecl => ({ name, type: "INTEGER", ...mods });
export const real = (name: string, mods: ColumnMods = {}): ColumnDecl => ({ name, type: "REAL", ...mods });

export const ix = (...columns: string[]): IndexDecl => ({ columns });
export const uq = (...columns: string[]): IndexDecl => ({ columns, unique: true });
export const named = (name: string, index: IndexDecl, where?: string): IndexDecl =>
  where === undefined ? { ...index, name } : { ...index, name, where };

export const table = (name: string, columns: ColumnDecl[], indexes: IndexDecl[] = []): TableDecl => ({
  name,
  columns,
  indexes,
});
