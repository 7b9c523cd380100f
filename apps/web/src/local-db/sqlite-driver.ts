// The driver through which the front end reads and writes a shop database.
// One implementation per host; schema code uses only these members.

/** A bound parameter: byte arrays travel as arrays of numbers 0..255. */
export type SqlParam = null | boolean | number | string | Uint8Array | number[];

export type Row = Record<string, unknown>;

export interface SqliteDriver {
  /** One statement without parameters; schema statements and transaction control. */
  exec(sql: string): Promise<void>;
  /** One parameterised write. */
  run(sql: string, params?: readonly SqlParam[]): Promise<{ changes: number }>;
  all<T extends Row = Row>(sql: string, params?: readonly SqlParam[]): Promise<T[]>;
  /** The first row of all, or undefined when there is none. */
  get<T extends Row = Row>(sql: string, params?: readonly SqlParam[]): Promise<T | undefined>;
  /** Runs fn between BEGIN IMMEDIATE and COMMIT, rolling back when it throws. */
  transaction<T>(fn: (driver: SqliteDriver) => Promise<T>): Promise<T>;
}
