import type { SqliteDriver } from "./driver";

/**
 * The transaction function of one driver: transactions run one after another,
 * and a failed one never blocks the next.
 */
export function createTransactionRunner(driver: SqliteDriver) {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(fn: (driver: SqliteDriver) => Promise<T>): Promise<T> => {
    const step = async (): Promise<T> => {
      await driver.exec("BEGIN IMMEDIATE");
      try {
        const result = await fn(driver);
        await driver.exec("COMMIT");
        return result;
      } catch (error) {
        await driver.exec("ROLLBACK").catch(() => undefined);
        throw error;
      }
    };
    const result = tail.then(step, step);
    tail = result.catch(() => undefined);
    return result;
  };
}
