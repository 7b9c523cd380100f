// The driver through which the front end reads and writes a shop database.
// One implementation per host; schema code uses only these members.

/** A bound parameter; a byte array binds as a BLOB. */
export type SqlValue = null | boolean | number | string | Uint8Array;

export type Row = Record<string, unknown>;

export interface SqliteDriver {
  /** One statement without parameters; schema statements and transaction control. */
  exec(sql: string): Promise<void>;
  /** One parameterised write. */
  run(sql: string, params?: readonly SqlValue[]): Promise<{ changes: number }>;
  all<T extends Row = Row>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  /** The first row of all, or undefined when there is none. */
  get<T extends Row = Row>(sql: string, params?: readonly SqlValue[]): Promise<T | undefined>;
  /** Runs fn between BEGIN IMMEDIATE and COMMIT, rolling back when it throws. */
  transaction<T>(fn: (driver: SqliteDriver) => Promise<T>): Promise<T>;
}
