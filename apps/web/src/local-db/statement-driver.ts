// The statements of an open shop database: all that reads, writes and schema
// code use. The file's own life (close, destroy) is the SqliteDriver of driver.ts.

/** A bound parameter; a byte array binds as a BLOB. */
export type SqlValue = null | boolean | number | string | Uint8Array;

export type Row = Record<string, unknown>;

export interface StatementDriver {
  /** One statement without parameters; schema statements and transaction control. */
  exec(sql: string): Promise<void>;
  /** One parameterised write. */
  run(sql: string, params?: readonly SqlValue[]): Promise<{ changes: number }>;
  all<T extends Row = Row>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  /** The first row of all, or undefined when there is none. */
  get<T extends Row = Row>(sql: string, params?: readonly SqlValue[]): Promise<T | undefined>;
  /** Runs fn between BEGIN IMMEDIATE and COMMIT, rolling back when it throws. */
  transaction<T>(fn: (driver: StatementDriver) => Promise<T>): Promise<T>;
  /**
   * Inside a transaction, as its function's last act: sends the COMMIT now, behind the statements already
   * sent, where the database commits only if every statement since the BEGIN succeeded; nothing may be sent
   * after it. Where the database cannot tell (and outside a transaction) it does nothing, and the transaction
   * commits once its function has ended.
   */
  commitBehind?(): void;
}
