import type { StatementDriver } from "./statement-driver";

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

/**
 * The transaction function of one driver: transactions run one after another,
 * and a failed one never blocks the next.
 */
export function createTransactionRunner(driver: StatementDriver, begin = beginWithStatements(driver)) {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(fn: (driver: StatementDriver) => Promise<T>): Promise<T> => {
    const step = async (): Promise<T> => {
      const tx = await begin();
      try {
        const result = await fn(tx.driver);
        await tx.commit();
        return result;
      } catch (error) {
        await tx.rollback().catch(() => undefined);
        throw error;
      }
    };
    const result = tail.then(step, step);
    tail = result.catch(() => undefined);
    return result;
  };
}
