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
 * `await Promise.all([...])`); the native side runs them in the order sent.
 * Every statement is remembered, so the transaction commits only once each has
 * answered, and not at all when one of them failed, awaited or not.
 */
function trackStatements(driver: StatementDriver) {
  const outcomes: Promise<{ failed: boolean; error?: unknown }>[] = [];
  let over = false;
  const track = <T>(send: () => Promise<T>): Promise<T> => {
    if (over) return Promise.reject(new TransactionOverError());
    const answer = send();
    outcomes.push(
      answer.then(
        () => ({ failed: false }),
        (error: unknown) => ({ failed: true, error }),
      ),
    );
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
    /** Waits for every statement sent so far; answers the first failure in sending order, if any. */
    async answered(): Promise<{ failed: boolean; error?: unknown }> {
      for (let seen = 0; seen < outcomes.length; seen++) {
        const outcome = await outcomes[seen]!;
        if (outcome.failed) return outcome;
      }
      return { failed: false };
    },
    end() {
      over = true;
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
        const outcome = await statements.answered();
        if (outcome.failed) throw outcome.error;
        statements.end();
        await tx.commit();
        return result;
      } catch (error) {
        statements.end();
        await tx.rollback().catch(() => undefined);
        await statements.answered();
        throw error;
      }
    };
    const result = tail.then(step, step);
    tail = result.catch(() => undefined);
    return result;
  };
}
