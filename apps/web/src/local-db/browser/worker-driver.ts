// The browser's driver: the shop database lives in a module worker, and every
// call is a message to it answered by id.
import { DriverDestroyedError, type Row, type SqliteDriver, type SqlParam } from "../driver";
import { createTransactionRunner } from "../transaction";
import type { OpenResult, RequestKind, WorkerAnswer, WorkerRequest } from "./protocol";

const CLOSE_WAIT_MS = 1500;
const DESTROY_WAIT_MS = 5000;

export const startReplicaWorker = () =>
  new Worker(new URL("./replica.worker.ts", import.meta.url), { type: "module", name: "wendrilo-replica" });

type Pending = { resolve: (value: unknown) => void; reject: (error: Error) => void };

function withDeadline<T>(work: Promise<T>, ms: number, onLate: () => T | Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<T>((resolve, reject) => {
    timer = setTimeout(() => Promise.resolve().then(onLate).then(resolve, reject), ms);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

export async function createWorkerSqliteDriver(
  fileName: string,
  startWorker: () => Worker = startReplicaWorker,
): Promise<SqliteDriver> {
  const worker = startWorker();
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let ended: string | null = null;

  const end = (reason: string) => {
    if (ended) return;
    ended = reason;
    worker.terminate();
    for (const { reject } of pending.values()) reject(new Error(reason));
    pending.clear();
  };

  worker.onmessage = (event: MessageEvent<WorkerAnswer>) => {
    const reply = event.data;
    const waiting = pending.get(reply.id);
    if (!waiting) return;
    pending.delete(reply.id);
    if (reply.ok) waiting.resolve(reply.result);
    else waiting.reject(new Error(reply.message));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    end("replica worker crashed");
  };

  const send = (kind: RequestKind, fields: Omit<WorkerRequest, "id" | "kind"> = {}): Promise<unknown> => {
    if (ended) return Promise.reject(new Error(ended));
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker.postMessage({ id, kind, ...fields } satisfies WorkerRequest);
    });
  };

  let opening: OpenResult;
  try {
    opening = (await send("open", { filename: fileName })) as OpenResult;
  } catch (error) {
    end("replica worker closed");
    throw error;
  }

  let destroyed: Promise<void> | null = null;
  const guard = () => {
    if (destroyed) throw new DriverDestroyedError();
  };

  /** A driver whose statements belong to one transaction (or to none). */
  const executor = (tx?: number): SqliteDriver => {
    const select = async <T>(kind: "all" | "get", sql: string, params: readonly SqlParam[] = []) => {
      guard();
      return (await send(kind, { sql, params: [...params], tx })) as T;
    };
    const self: SqliteDriver = {
      async exec(sql) {
        guard();
        await send("exec", { sql, tx });
      },
      async run(sql, params = []) {
        guard();
        return { changes: (await send("run", { sql, params: [...params], tx })) as number };
      },
      all: <T extends Row>(sql: string, params?: readonly SqlParam[]) => select<T[]>("all", sql, params),
      get: async <T extends Row>(sql: string, params?: readonly SqlParam[]) =>
        (await select<T | null>("get", sql, params)) ?? undefined,
      transaction: (fn) => runner(fn),
      close: () => driver.close(),
      destroy: () => driver.destroy(),
    };
    return self;
  };

  const begin = async () => {
    guard();
    const tx = (await send("tx:begin")) as number;
    return {
      driver: executor(tx),
      commit: async () => void (await send("tx:commit", { tx })),
      rollback: async () => void (await send("tx:rollback", { tx })),
    };
  };

  const base = executor();
  const driver: SqliteDriver = {
    ...base,
    persistence: opening.persistence,
    persistenceAttempts: opening.attempts,
    async close() {
      guard();
      await withDeadline(send("close").then(() => undefined), CLOSE_WAIT_MS, () => undefined).catch(() => undefined);
      end("replica worker closed");
    },
    destroy() {
      destroyed ??= withDeadline(send("destroy", { filename: fileName }).then(() => undefined), DESTROY_WAIT_MS, () => {
        throw new Error("replica worker did not confirm the erase in time");
      }).finally(() => end("replica worker closed"));
      return destroyed;
    },
  };
  const runner = createTransactionRunner(driver, begin);
  return driver;
}
