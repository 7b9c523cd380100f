import type { Row, SqlValue, StatementDriver } from "./statement-driver";

/** A transaction that has begun: the driver its statements go through, and its two ends. */
export interface OpenTransaction {
  driver: StatementDriver;
  commit(): Promise<void>;
  rollback(): Promise<void>;
}

/** BEGIN IMMEDIATE takes the write lock at once, so a transaction never fails later on a lock upgrade. */
const beginWithStatements = (driver: StatementDriver) => async (): Promise<OpenTransaction> => {
  await driver.exec("BEGIN IMMEDIATE");
  return { driver, commit: () => driver.exec("COMMIT"), rollback: () => driver.exec("ROLLBACK") };
};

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
function trackStatements(driver: StatementDriver) {
  const answers: Promise<unknown>[] = [];
  let over = false;
  const track = <T>(send: () => Promise<T>): Promise<T> => {
    if (over) return Promise.reject(new TransactionOverError());
    const answer = send();
    answers.push(answer.catch(() => undefined));
    return answer;
  };
  const tracked: StatementDriver = {
    exec: (sql) => track(() => driver.exec(sql)),
    run: (sql, params?: readonly SqlValue[]) => track(() => driver.run(sql, params)),
    all: <T extends Row = Row>(sql: string, params?: readonly SqlValue[]) => track(() => driver.all<T>(sql, params)),
    get: <T extends Row = Row>(sql: string, params?: readonly SqlValue[]) => track(() => driver.get<T>(sql, params)),
    transaction: (fn) => driver.transaction(fn),
  };
  return {
    driver: tracked,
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
 * sent at once and runs after the statements already sent, so nothing partial
 * commits.
 */
export function createTransactionRunner(driver: StatementDriver, begin = beginWithStatements(driver)) {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(fn: (driver: StatementDriver) => Promise<T>): Promise<T> => {
    const step = async (): Promise<T> => {
      const tx = await begin();
      const statements = trackStatements(tx.driver);
      try {
        const result = await fn(statements.driver);
        await statements.end();
        await tx.commit();
        return result;
      } catch (error) {
        // Sent at once: it runs after the statements already on their way.
        const rollback = tx.rollback().catch(() => undefined);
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
