/// <reference lib="webworker" />
// The replica worker: one shop database on SQLite's WebAssembly build, kept in
// the origin-private file system when the browser allows it, else in memory.
import sqlite3InitModule, { type Database, type SAHPoolUtil, type Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import { refusalCause, type BrowserAttempt, type OpenResult, type WorkerAnswer, type WorkerRequest } from "./protocol";

const POOL_DIRECTORY = ".wendrilo-replica";
const POOL_SLOTS = 24;
const POOL_LOCK = `wendrilo-replica-pool:${POOL_DIRECTORY}`;

interface Opened {
  db: Database;
  filename: string;
  persistence: OpenResult["persistence"];
  attempts: BrowserAttempt[];
  pool?: SAHPoolUtil;
  releaseLock?: () => void;
}

let sqlite: Promise<Sqlite3Static> | null = null;
let opened: Opened | null = null;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Takes the pool's lock only when no other tab holds it; the lock is kept until released. */
function takePoolLock(): Promise<(() => void) | null> {
  return new Promise((resolve, reject) => {
    navigator.locks
      .request(POOL_LOCK, { ifAvailable: true }, (lock) => {
        if (!lock) {
          resolve(null);
          return undefined;
        }
        return new Promise<void>((release) => resolve(release));
      })
      .catch(reject);
  });
}

/**
 * The pool's installer removes its whole directory when it fails part way, which
 * would delete every shop database another tab still holds; recursive removal
 * is refused for as long as the install runs.
 */
async function withoutRecursiveRemoval<T>(install: () => Promise<T>): Promise<T> {
  const prototype = FileSystemDirectoryHandle.prototype;
  const removeEntry = prototype.removeEntry;
  prototype.removeEntry = function (name: string, options?: FileSystemRemoveOptions) {
    if (options?.recursive) return Promise.reject(new Error(`recursive removal of "${name}" refused while the replica pool installs`));
    return removeEntry.call(this, name, options);
  };
  try {
    return await install();
  } finally {
    prototype.removeEntry = removeEntry;
  }
}

async function openInPool(sqlite3: Sqlite3Static, filename: string): Promise<Omit<Opened, "attempts">> {
  const releaseLock = await takePoolLock();
  if (!releaseLock) {
    throw new Error(
      `the replica storage pool "${POOL_DIRECTORY}" is already in use by another tab, window or worker of this app; it was not touched`,
    );
  }
  try {
    // A failed install is remembered by the library unless asked to try again (an option its types omit).
    const options = { directory: POOL_DIRECTORY, initialCapacity: POOL_SLOTS, forceReinitIfPreviouslyFailed: true };
    const pool = await withoutRecursiveRemoval(() => sqlite3.installOpfsSAHPoolVfs(options));
    await pool.reserveMinimumCapacity(POOL_SLOTS);
    let db: Database;
    try {
      db = new pool.OpfsSAHPoolDb(`/${filename}`);
    } catch (error) {
      if (!/pool is full/i.test(messageOf(error))) throw error;
      throw new Error(
        `SAH pool is full: ${pool.getFileCount()} of ${pool.getCapacity()} slots hold files and ${filename} needs another (${messageOf(error)})`,
      );
    }
    return { db, filename, persistence: "sahpool", pool, releaseLock };
  } catch (error) {
    releaseLock();
    throw error;
  }
}

function openInOpfs(sqlite3: Sqlite3Static, filename: string): Omit<Opened, "attempts"> {
  if (!sqlite3.oo1.OpfsDb) {
    throw new Error("plain OPFS needs cross-origin isolation (SharedArrayBuffer), which this page does not have");
  }
  return { db: new sqlite3.oo1.OpfsDb(`/${filename}`, "c"), filename, persistence: "opfs" };
}

async function open(filename: string): Promise<OpenResult> {
  if (opened) throw new Error(`replica worker already holds ${opened.filename}`);
  sqlite ??= sqlite3InitModule();
  const sqlite3 = await sqlite;
  const attempts: BrowserAttempt[] = [];
  const backends = [
    ["sahpool", () => openInPool(sqlite3, filename)],
    ["opfs", async () => openInOpfs(sqlite3, filename)],
  ] as const;
  let chosen: Omit<Opened, "attempts"> | null = null;
  for (const [backend, attempt] of backends) {
    try {
      chosen = await attempt();
      break;
    } catch (error) {
      const reason = messageOf(error);
      const cause = refusalCause(reason);
      attempts.push({ backend, reason, cause });
      console.warn(`[wendrilo] replica storage: ${backend} refused the shop database (${cause}): ${reason}`);
    }
  }
  if (!chosen) {
    console.warn(
      "[wendrilo] replica storage: the shop database is open in memory only; every local change will be lost on reload.",
    );
    chosen = { db: new sqlite3.oo1.DB(":memory:", "c"), filename, persistence: "memory" };
  }
  chosen.db.exec("PRAGMA foreign_keys = OFF");
  opened = { ...chosen, attempts };
  return { persistence: chosen.persistence, attempts };
}

function current(): Opened {
  if (!opened) throw new Error("replica worker: database is not open");
  return opened;
}


/** BLOBs leave as arrays of numbers, as the desktop answers them. */
function select(request: WorkerRequest): Record<string, unknown>[] {
  const rows = current().db.exec({
    sql: request.sql ?? "",
    bind: request.params ?? [],
    rowMode: "object",
    returnValue: "resultRows",
  });
  return rows.map((row) =>
    Object.fromEntries(Object.entries(row).map(([k, v]) => [k, v instanceof Uint8Array ? Array.from(v) : v])),
  );
}

function shut(): Opened | null {
  const was = opened;
  opened = null;
  if (!was) return null;
  was.db.close();
  was.releaseLock?.();
  return was;
}

async function destroy(filename: string): Promise<void> {
  const was = shut();
  if (was?.persistence === "memory") {
    const causes = was.attempts.map((a) => a.cause).join(", ");
    throw new Error(`the stored database ${filename} could not be reached (${causes}); this in-memory copy was dropped but it was NOT erased`);
  }
  if (was?.pool) {
    for (const suffix of ["", "-journal", "-wal"]) was.pool.unlink(`/${filename}${suffix}`);
    return;
  }
  const root = await navigator.storage.getDirectory();
  for (const suffix of ["", "-journal", "-wal", "-shm"]) {
    await root.removeEntry(`${filename}${suffix}`).catch((error: unknown) => {
      if ((error as DOMException).name !== "NotFoundError") throw error;
    });
  }
}

let openTransaction: number | null = null;
let nextTransaction = 1;

function checkTransaction(tx: number | undefined): void {
  if (tx !== openTransaction) throw new Error(`replica worker: transaction ${tx} is not open`);
}

async function answer(request: WorkerRequest): Promise<unknown> {
  switch (request.kind) {
    case "open":
      return open(request.filename ?? "");
    case "close":
      shut();
      return null;
    case "destroy":
      return destroy(request.filename ?? current().filename);
    case "exec":
      current().db.exec(request.sql ?? "");
      return null;
    case "run": {
      const { db } = current();
      db.exec({ sql: request.sql ?? "", bind: request.params ?? [] });
      return db.changes();
    }
    case "all":
      return select(request);
    case "get":
      return select(request)[0] ?? null;
    case "tx:begin":
      current().db.exec("BEGIN IMMEDIATE");
      openTransaction = nextTransaction++;
      return openTransaction;
    case "tx:commit":
      checkTransaction(request.tx);
      current().db.exec("COMMIT");
      openTransaction = null;
      return null;
    case "tx:rollback":
      checkTransaction(request.tx);
      openTransaction = null;
      current().db.exec("ROLLBACK");
      return null;
  }
}

// Requests are answered strictly in arrival order, so a transaction's statements never overtake its BEGIN.
let queue: Promise<void> = Promise.resolve();

self.onmessage = (event: MessageEvent<WorkerRequest>) => {
  const request = event.data;
  queue = queue.then(async () => {
    let reply: WorkerAnswer;
    try {
      reply = { id: request.id, ok: true, result: await answer(request) };
    } catch (error) {
      reply = { id: request.id, ok: false, message: messageOf(error) };
    }
    self.postMessage(reply);
  });
};
