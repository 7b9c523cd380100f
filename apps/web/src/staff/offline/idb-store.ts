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
  async function run<T>(mode: IDBTransactionMode, step: (store: IDBObjectStore) => Promise<T>): Promise<T> {
    if (!factory) throw new Error(NO_INDEXEDDB);
    const opening = factory.open(name, 1);
    opening.onupgradeneeded = () => {
      if (!opening.result.objectStoreNames.contains(STORE)) opening.result.createObjectStore(STORE, keyPath ? { keyPath } : undefined);
    };
    const db = await settle(opening);
    try {
      const tx = db.transaction(STORE, mode);
      const done = new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = tx.onabort = () => reject(tx.error ?? new Error("an IndexedDB transaction failed"));
      });
      const [result] = await Promise.all([step(tx.objectStore(STORE)), done]);
      return result;
    } finally {
      db.close();
    }
  }
  return {
    get: (key) => run("readonly", (store) => settle(store.get(key))),
    async put(key, value) {
      await run("readwrite", (store) =>
        settle(keyPath ? store.put({ ...(value as object), [keyPath]: key }) : store.put(value, key)),
      );
    },
    async delete(key) {
      await run("readwrite", (store) => settle(store.delete(key)));
    },
    // Keys and values read in one transaction, so the two lists line up.
    async entries(prefix) {
      const [keys, values] = await run("readonly", (store) => Promise.all([settle(store.getAllKeys()), settle(store.getAll())]));
      return keys.flatMap((key, i): Array<[string, unknown]> =>
        typeof key === "string" && key.startsWith(prefix) ? [[key, values[i]]] : [],
      );
    },
  };
}
