// The stamp keys of this till: kept in the browser database as non-exportable CryptoKeys, so the key can
// sign here and can never be read out. The database is opened per operation and closed after it.
import type { Supplier } from "./supplier";

export interface StampKeyRecord {
  readonly egsUnitUid: string;
  readonly keys: { readonly privateKey: CryptoKey; readonly publicKey: CryptoKey };
  readonly csr: null;
  /** base64 DER of the unit's stamp certificate. */
  readonly certificate: string | null;
  readonly supplier: Supplier | null;
  readonly invoiceTypes: readonly string[];
  readonly createdAt: string;
}

export interface KeyVault {
  read(egsUnitUid: string): Promise<StampKeyRecord | null>;
  write(record: StampKeyRecord): Promise<void>;
  remove(egsUnitUid: string): Promise<void>;
  list(): Promise<string[]>;
}

export class KeyVaultError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "KeyVaultError";
  }
}

const DATABASE = "wendrilo-zatca";
const STORE = "egs-keys";

const UNAVAILABLE =
  "IndexedDB is unavailable, so this till cannot hold a non-exportable stamp key; ZATCA stamping is not possible in this browser context (private mode with storage disabled, or an embedded webview without storage)";

function open(factory: IDBFactory | undefined): Promise<IDBDatabase> {
  if (!factory) return Promise.reject(new KeyVaultError(UNAVAILABLE));
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(DATABASE, 1);
    } catch {
      reject(new KeyVaultError(UNAVAILABLE));
      return;
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE, { keyPath: "egsUnitUid" });
    };
    request.onblocked = () => reject(new KeyVaultError("the ZATCA key vault is blocked by another tab"));
    request.onerror = () => reject(new KeyVaultError(UNAVAILABLE));
    request.onsuccess = () => resolve(request.result);
  });
}

async function withStore<T>(factory: IDBFactory | undefined, mode: IDBTransactionMode, step: (store: IDBObjectStore) => IDBRequest): Promise<T> {
  const db = await open(factory);
  try {
    return await new Promise<T>((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const request = step(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(request.result as T);
      tx.onerror = () => reject(new KeyVaultError(`the ZATCA key vault failed: ${tx.error?.message ?? "unknown error"}`));
      tx.onabort = () => reject(new KeyVaultError(`the ZATCA key vault failed: ${tx.error?.message ?? "aborted"}`));
    });
  } finally {
    db.close();
  }
}

/** The vault over a browser database factory; undefined where the context has none. */
export function createKeyVault(factory: IDBFactory | undefined): KeyVault {
  return {
    read: async (egsUnitUid) => (await withStore<StampKeyRecord | undefined>(factory, "readonly", (s) => s.get(egsUnitUid))) ?? null,
    write: (record) => withStore(factory, "readwrite", (s) => s.put(record)),
    remove: (egsUnitUid) => withStore(factory, "readwrite", (s) => s.delete(egsUnitUid)),
    list: async () => (await withStore<IDBValidKey[]>(factory, "readonly", (s) => s.getAllKeys())).map(String).sort(),
  };
}
