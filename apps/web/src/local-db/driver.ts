// The driver through which all front-end code reads and writes a shop
// database, and its desktop implementation over the native database commands.
import type { DesktopCommands } from "../platform/desktop/commands";
import type { Row, StatementDriver, SqlValue as SqlParam } from "./statement-driver";
import { beginWithStatements, createTransactionRunner } from "./transaction";

export type { Row, SqlValue as SqlParam } from "./statement-driver";

/** Where a browser database lives; the desktop always reports "native". */
export type StorageMode = "native" | "sahpool" | "opfs" | "memory" | "unknown";

/** A browser back end that refused to hold the database, and why. */
export interface StorageAttempt {
  backend: string;
  reason: string;
}

/** A driver of one open database file: the statements, and the file's own life. */
export interface SqliteDriver extends StatementDriver {
  /** Releases the connection; the file stays. */
  close(): Promise<void>;
  /** Erases the file and its journal files; later calls get the same promise. */
  destroy(): Promise<void>;
  /** Desktop: the absolute path of the opened file. */
  readonly path?: string;
  /** Browser: where the database ended up and which back ends refused it. */
  readonly persistence?: StorageMode;
  readonly persistenceAttempts?: readonly StorageAttempt[];
}

export class DriverDestroyedError extends Error {
  constructor() {
    super("sqlite driver: this database was destroyed on this device and can no longer be used");
    this.name = "DriverDestroyedError";
  }
}

/** A driver used after its close, or after another database took its place on the one native connection. */
export class DriverClosedError extends Error {
  constructor() {
    super("sqlite driver: the connection is not open (this database was closed, or another shop's database was opened in its place)");
    this.name = "DriverClosedError";
  }
}

/** The bridge's database commands, which reject with DesktopError. */
export type DatabaseCommands = Pick<
  DesktopCommands,
  "dbOpen" | "dbExec" | "dbCommitWhole" | "dbRun" | "dbSelect" | "dbClose" | "dbDestroy"
>;

/**
 * The native side holds one connection at a time, so a desktop driver is valid
 * only while the file it opened is still the one open through its commands.
 * Opens and destroys through one set of commands are serialised so that the
 * front end's idea of the open file follows the order the native side saw.
 */
interface NativeSlot {
  holder: { fileName: string } | null;
  queue: Promise<unknown>;
}

const slots = new WeakMap<DatabaseCommands, NativeSlot>();

function slotOf(commands: DatabaseCommands): NativeSlot {
  let slot = slots.get(commands);
  if (!slot) {
    slot = { holder: null, queue: Promise.resolve() };
    slots.set(commands, slot);
  }
  return slot;
}

function inTurn<T>(slot: NativeSlot, step: () => Promise<T>): Promise<T> {
  const result = slot.queue.then(step, step);
  slot.queue = result.catch(() => undefined);
  return result;
}

/** Erases a shop database file with the destroy command alone, leaving any other open file open. */
export function destroyDesktopDatabase(fileName: string, commands: DatabaseCommands): Promise<void> {
  const slot = slotOf(commands);
  return inTurn(slot, async () => {
    // The command closes the file first when it is the open one.
    if (slot.holder?.fileName === fileName) slot.holder = null;
    await commands.dbDestroy(fileName);
  });
}

export async function createDesktopSqliteDriver(fileName: string, commands: DatabaseCommands): Promise<SqliteDriver> {
  const slot = slotOf(commands);
  const holder = { fileName };
  const path = await inTurn(slot, async () => {
    const firstOfThisPage = slot.holder === null;
    const answer = await commands.dbOpen(fileName);
    // The native connection outlives the page: a page reloaded in the middle of a transaction left it
    // open, and nothing will ever finish it. Its writes are undone, as a crash would undo them.
    if (firstOfThisPage) await commands.dbExec("ROLLBACK").catch(() => undefined);
    slot.holder = holder;
    return answer;
  });
  let destroyed: Promise<void> | null = null;

  const guard = () => {
    if (destroyed) throw new DriverDestroyedError();
    if (slot.holder !== holder) throw new DriverClosedError();
  };

  const select = async <T extends Row = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T[]> => {
    guard();
    return (await commands.dbSelect(sql, params)) as T[];
  };

  const driver: SqliteDriver = {
    path,
    async exec(sql) {
      guard();
      await commands.dbExec(sql);
    },
    async run(sql, params = []) {
      guard();
      return { changes: await commands.dbRun(sql, params) };
    },
    all: select,
    async get<T extends Row = Row>(sql: string, params?: readonly SqlParam[]): Promise<T | undefined> {
      const rows = await select<T>(sql, params);
      return rows[0];
    },
    transaction: (fn) => runner(fn),
    close() {
      return inTurn(slot, async () => {
        guard();
        slot.holder = null;
        await commands.dbClose();
      });
    },
    destroy() {
      if (destroyed) return destroyed;
      destroyed = destroyDesktopDatabase(fileName, commands);
      return destroyed;
    },
  };
  const runner = createTransactionRunner(
    driver,
    beginWithStatements(driver, async () => {
      guard();
      await commands.dbCommitWhole();
    }),
  );
  return driver;
}
