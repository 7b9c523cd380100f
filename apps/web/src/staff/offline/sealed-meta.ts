// Sealed JSON records in the shop database's meta table, as base64 text.
import { deleteMeta, readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import { fromBase64, toBase64, utf8 } from "./bytes";
import type { DeviceKeys } from "./device-keys";
import { associatedData } from "./sealed-form";

export const STAFF_PREFIX = "offline_credential.staff.";
export const DEVICE_KEY = "offline_credential.device";
export const DEVICE_ID = "__device__";
export const CARD_PREFIX = "offline_credential.card.";
export const PASSKEY_COUNTER_PREFIX = "offline_credential.passkey_counter.";

/** What a key holds: nothing, something that cannot be opened here, or the opened JSON. */
export type Opened = { state: "absent" } | { state: "unreadable" } | { state: "open"; value: unknown };

export function createSealedMeta(db: StatementDriver, shopId: string, keys: DeviceKeys) {
  return {
    async read(key: string, recordId: string): Promise<Opened> {
      const text = await readMeta(db, key);
      if (text === null) return { state: "absent" };
      const sealed = fromBase64(text);
      const plain = sealed && (await keys.unseal(sealed, associatedData(shopId, recordId)));
      if (!plain) return { state: "unreadable" };
      try {
        return { state: "open", value: JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(plain)) };
      } catch {
        return { state: "unreadable" };
      }
    },
    async write(key: string, recordId: string, value: unknown): Promise<void> {
      const sealed = await keys.seal(utf8(JSON.stringify(value)), associatedData(shopId, recordId));
      await writeMeta(db, key, toBase64(sealed));
    },
    remove: (key: string) => deleteMeta(db, key),
    /** The keys beginning with the prefix. */
    async keys(prefix: string): Promise<string[]> {
      const rows = await db.all<{ key: unknown }>(`SELECT "key" FROM "meta" WHERE "key" >= ? AND "key" < ? ORDER BY "key"`, [
        prefix,
        `${prefix}\uffff`,
      ]);
      return rows.map((row) => row.key).filter((key): key is string => typeof key === "string");
    },
  };
}
