import type { Row, SqlValue, StatementDriver } from "./statement-driver";

/** A transaction that has begun: the driver its statements go through, and its two ends. */
export interface OpenTransaction {
  driver: StatementDriver;
  commit(): Promise<void>;
  rollback(): Promise<void>;
  /**
   * A COMMIT the database refuses when any statement since the BEGIN failed, so it may go behind statements
   * whose answers have not come; absent where the database cannot tell.
   */
  commitWhole?(): Promise<void>;
}

/**
 * A transaction whose BEGIN is on its way: its first statements go behind it at once, in the same message,
 * for the native side runs nothing of that message after a call of it that failed. `begun` settles with the
 * BEGIN's answer.
 */
export interface BegunTransaction extends OpenTransaction {
  begun: Promise<void>;
}

/** BEGIN IMMEDIATE takes the write lock at once, so a transaction never fails later on a lock upgrade. */
export const beginWithStatements =
  (driver: StatementDriver, commitWhole?: () => Promise<void>) => (): BegunTransaction => ({
    driver,
    begun: driver.exec("BEGIN IMMEDIATE"),
    commit: () => driver.exec("COMMIT"),
    rollback: () => driver.exec("ROLLBACK"),
    commitWhole,
  });

export class TransactionOverError extends Error {
  constructor() {
    super("sqlite driver: a statement was sent through a transaction that has already ended");
    this.name = "TransactionOverError";
  }
}

/**
 * The driver handed to a transaction's function. Statements that do not depend
 * on each other's answers may be sent together without awaiting each (a phase:
 * `await Promise.all([...])`, which fails with the first failure); the native
 * side runs them in the order sent. Every statement is remembered, so COMMIT is
 * sent only once each has answered. Whether a failure ends the transaction is
 * the function's to say: one it catches (a row the sync applier skips) does not.
 */
function trackStatements({ driver, begun, commitWhole }: BegunTransaction) {
  let opened = false;
  const answers: Promise<unknown>[] = [begun.then(() => void (opened = true), () => undefined)];
  let opening = true;
  let over = false;
  let committed: Promise<void> | null = null;
  const track = <T>(send: () => Promise<T>): Promise<T> => {
    if (over) return Promise.reject(new TransactionOverError());
    // The function's opening statements travel with the BEGIN, in one message that stops at its first
    // failure. Any sent later waits for the BEGIN's answer, and none is sent once the BEGIN has failed: it
    // would run outside the transaction, or inside one this runner did not open.
    const sent = opening || opened ? send() : begun.then(send);
    // After a failed BEGIN every statement answers with its error: that is why nothing ran.
    const answer = begun.then(() => sent);
    // Both are marked handled here, as a function may await its statements late or, after a failure, not at all.
    answers.push(sent.catch(() => undefined), answer.catch(() => undefined));
    return answer;
  };
  const tracked: StatementDriver = {
    exec: (sql) => track(() => driver.exec(sql)),
    run: (sql, params?: readonly SqlValue[]) => track(() => driver.run(sql, params)),
    all: <T extends Row = Row>(sql: string, params?: readonly SqlValue[]) => track(() => driver.all<T>(sql, params)),
    get: <T extends Row = Row>(sql: string, params?: readonly SqlValue[]) => track(() => driver.get<T>(sql, params)),
    transaction: (fn) => driver.transaction(fn),
    commitBehind() {
      if (over || !commitWhole) return;
      committed = track(commitWhole);
      over = true;
    },
  };
  return {
    driver: tracked,
    /** The function has given back its promise: what it sends now is not part of the BEGIN's message. */
    opened: () => void (opening = false),
    /** The COMMIT the function sent behind its statements, if it did. */
    committed: () => committed,
    /** Waits for every statement sent so far, and refuses any sent after. */
    async end(): Promise<void> {
      over = true;
      await Promise.all(answers);
    },
  };
}

/**
 * The transaction function of one driver: transactions run one after another,
 * and a failed one never blocks the next. A failure rolls back; the ROLLBACK is
 * sent once the BEGIN has answered and runs after the statements already sent,
 * so nothing partial commits. After a failed BEGIN no ROLLBACK is sent: this
 * runner opened nothing, and a transaction still open is another's. A begin
 * that answers a BegunTransaction lets the function's first statements travel
 * with the BEGIN; one that answers a promise is awaited first.
 */
export function createTransactionRunner(
  driver: StatementDriver,
  begin: () => BegunTransaction | Promise<OpenTransaction> = beginWithStatements(driver),
) {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(fn: (driver: StatementDriver) => Promise<T>): Promise<T> => {
    const step = async (): Promise<T> => {
      const opened = begin();
      const tx = "begun" in opened ? opened : { ...(await opened), begun: Promise.resolve() };
      const statements = trackStatements(tx);
      try {
        const running = fn(statements.driver);
        statements.opened();
        const result = await running;
        await statements.end();
        await tx.begun;
        await (statements.committed() ?? tx.commit());
        return result;
      } catch (error) {
        const began = await tx.begun.then(
          () => true,
          () => false,
        );
        // It runs after the statements already on their way.
        const rollback = began ? tx.rollback().catch(() => undefined) : undefined;
        await statements.end();
        await rollback;
        throw error;
      }
    };
    const result = tail.then(step, step);
    tail = result.catch(() => undefined);
    return result;
  };
}
