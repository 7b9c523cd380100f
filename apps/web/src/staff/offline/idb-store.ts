// One IndexedDB object store, one transaction per operation: each opens the database, runs, and closes it,
// so nothing is held open across a page's life and a version change elsewhere never waits on us.
export const NO_INDEXEDDB =
  "IndexedDB is unavailable in this runtime, so this device cannot hold an offline staff credential; staff sign-in needs the network here";

export interface KeyValueStore {
  get(key: string): Promise<unknown>;
  put(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
  /** Every key beginning with the prefix, with its value. */
  entries(prefix: string): Promise<Array<[string, unknown]>>;
}

const STORE = "vault";

function settle<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("an IndexedDB request failed"));
  });
}

/**
 * The "vault" store of one database. With a key path, values are stored as objects carrying their key
 * under that name; without one, keys are given explicitly.
 */
export function createIdbStore(factory: IDBFactory | undefined, name: string, keyPath?: string): KeyValueStore {
  async function run<T>(mode: IDBTransactionMode, step: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    if (!factory) throw new Error(NO_INDEXEDDB);
    const opening = factory.open(name, 1);
    opening.onupgradeneeded = () => {
      if (!opening.result.objectStoreNames.contains(STORE)) opening.result.createObjectStore(STORE, keyPath ? { keyPath } : undefined);
    };
    const db = await settle(opening);
    try {
      const tx = db.transaction(STORE, mode);
      const result = await settle(step(tx.objectStore(STORE)));
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = tx.onabort = () => reject(tx.error ?? new Error("an IndexedDB transaction failed"));
      });
      return result;
    } finally {
      db.close();
    }
  }
  const range = (prefix: string) => IDBKeyRange.bound(prefix, `${prefix}\uffff`);
  return {
    get: (key) => run("readonly", (store) => store.get(key)),
    async put(key, value) {
      await run("readwrite", (store) =>
        keyPath ? store.put({ ...(value as object), [keyPath]: key }) : store.put(value, key),
      );
    },
    async delete(key) {
      await run("readwrite", (store) => store.delete(key));
    },
    async entries(prefix) {
      const [keys, values] = [
        await run("readonly", (store) => store.getAllKeys(range(prefix))),
        await run("readonly", (store) => store.getAll(range(prefix))),
      ];
      return keys.map((key, i) => [String(key), values[i]]);
    },
  };
}
