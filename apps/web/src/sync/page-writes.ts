// The writes of one applied page, in the order of its events, without a round
// trip each: a write whose answer nothing waits for is sent at once; neighbouring
// inserts of one table and one column list go together as one statement. What
// must see every earlier write (a read, a write awaited for its own sake) goes
// through `direct`, which sends the waiting inserts first and waits for them.
import { quoteName } from "../local-db/sql-name";
import type { Row, SqlValue, StatementDriver } from "../local-db/statement-driver";

type Statements = Pick<StatementDriver, "run" | "all" | "get">;

/** An insert of one row with its conflict clause; rows of equal shape go together. */
export interface RowInsert {
  table: string;
  names: readonly string[];
  /** What follows `ON CONFLICT("uid")`. */
  onConflict: string;
  values: readonly SqlValue[];
}

// Far below SQLite's smallest usual limit of bound parameters (32766).
const MAX_PARAMS = 16_000;

export function insertSql(row: Omit<RowInsert, "values">, rows = 1): string {
  const tuple = `(${row.names.map(() => "?").join(", ")})`;
  return (
    `INSERT INTO ${quoteName(row.table)} (${row.names.map(quoteName).join(", ")}) ` +
    `VALUES ${Array.from({ length: rows }, () => tuple).join(", ")} ON CONFLICT("uid") ${row.onConflict}`
  );
}

interface Group {
  shape: string;
  rows: { event: number; row: RowInsert }[];
}

const shapeOf = (row: RowInsert) => `${row.table}\u0000${row.names.join("\u0000")}\u0000${row.onConflict}`;

export class PageWrites {
  readonly #tx: Statements;
  /** Whether a failure is the row's own, charged to its event; any other ends the page. */
  readonly #isRowFault: (error: unknown) => boolean;
  #group: Group | null = null;
  /** The last group sent, with its fallback; rejected for good once a page-ending failure came. */
  #flushing: Promise<void> = Promise.resolve();
  readonly #sent: { event: number; answer: Promise<unknown> }[] = [];
  readonly #failures = new Map<number, unknown>();

  constructor(tx: Statements, isRowFault: (error: unknown) => boolean) {
    this.#tx = tx;
    this.#isRowFault = isRowFault;
  }

  /** Statements that see every write queued before them, each awaited. */
  readonly direct: Statements = {
    run: async (sql: string, params?: readonly SqlValue[]) => {
      await this.#flush();
      return this.#tx.run(sql, params);
    },
    all: async <T extends Row = Row>(sql: string, params?: readonly SqlValue[]) => {
      await this.#flush();
      return this.#tx.all<T>(sql, params);
    },
    get: async <T extends Row = Row>(sql: string, params?: readonly SqlValue[]) => {
      await this.#flush();
      return this.#tx.get<T>(sql, params);
    },
  };

  /** Sends a write of an event whose answer nothing waits for; its failure is charged to the event. */
  async send(event: number, sql: string, params: readonly SqlValue[]): Promise<void> {
    await this.#flush();
    this.#sent.push({ event, answer: this.#tx.run(sql, params) });
  }

  /** Queues an insert of an event, to go with its neighbours of the same shape. */
  async insert(event: number, row: RowInsert): Promise<void> {
    const shape = shapeOf(row);
    const group = this.#group;
    if (group && (group.shape !== shape || (group.rows.length + 1) * row.values.length > MAX_PARAMS)) await this.#flush();
    if (this.#group) this.#group.rows.push({ event, row });
    else this.#group = { shape, rows: [{ event, row }] };
  }

  /** Waits for every write; answers the events whose writes failed on their own rows, with the failure. */
  async settle(): Promise<Map<number, unknown>> {
    await this.#flush();
    for (const { event, answer } of this.#sent) {
      try {
        await answer;
      } catch (error) {
        this.#charge(event, error);
      }
    }
    return this.#failures;
  }

  #charge(event: number, error: unknown): void {
    if (!this.#isRowFault(error)) throw error;
    if (!this.#failures.has(event)) this.#failures.set(event, error);
  }

  #flush(): Promise<void> {
    const group = this.#group;
    if (group) {
      this.#group = null;
      this.#flushing = this.#flushing.then(() => this.#sendGroup(group));
    }
    return this.#flushing;
  }

  async #sendGroup(group: Group): Promise<void> {
    const first = group.rows[0]!;
    if (group.rows.length === 1) {
      this.#sent.push({ event: first.event, answer: this.#tx.run(insertSql(first.row), first.row.values) });
      return;
    }
    try {
      await this.#tx.run(insertSql(first.row, group.rows.length), group.rows.flatMap(({ row }) => row.values));
    } catch (error) {
      if (!this.#isRowFault(error)) throw error;
      // The statement left nothing behind: each row again on its own, so only the faulty ones fail.
      for (const { event, row } of group.rows) {
        try {
          await this.#tx.run(insertSql(row), row.values);
        } catch (rowError) {
          this.#charge(event, rowError);
        }
      }
    }
  }
}
