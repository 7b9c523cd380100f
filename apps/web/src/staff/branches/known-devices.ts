// The devices a branch can be bound to, as people know them: this till, those seen in the shop's own rows
// (with when they last wrote anything), and those the cloud lists with their names when it answers.
import type { StatementDriver } from "../../local-db/statement-driver";

const DEVICE_ID = /^[0-9A-Za-z_-]{1,64}$/;
const MAX_NAME = 80;

export interface KnownDevice {
  readonly uid: string;
  /** The name the cloud knows it by, or null. */
  readonly name: string | null;
  /** The newest moment the shop's rows saw it (ISO-8601), or null. */
  readonly lastSeen: string | null;
}

export interface ListedDevice {
  readonly uid: string;
  readonly name: string;
}

export async function devicesInShopData(db: StatementDriver, tenantId: string): Promise<{ uid: string; lastSeen: string | null }[]> {
  const rows = await db.all(
    `SELECT "device", MAX("at") AS "at" FROM (` +
      `SELECT "bound_device_uid" AS "device", "created_at" AS "at" FROM "device_branches" WHERE "tenant_id" = ? ` +
      `UNION ALL SELECT "device_uid", COALESCE("closed_at", "opened_at") FROM "shifts" WHERE "tenant_id" = ? ` +
      `UNION ALL SELECT "device_uid", "sold_at" FROM "invoices" WHERE "tenant_id" = ? ` +
      `UNION ALL SELECT "device_uid", "last_seen_at" FROM "staff_sessions" WHERE "tenant_id" = ?) ` +
      `WHERE "device" IS NOT NULL GROUP BY "device" ORDER BY "at" DESC LIMIT 500`,
    [tenantId, tenantId, tenantId, tenantId],
  );
  return rows.flatMap((row) =>
    typeof row.device === "string" && DEVICE_ID.test(row.device) ? [{ uid: row.device, lastSeen: typeof row.at === "string" ? row.at : null }] : [],
  );
}

/** This device first, then the others once each: the shop's data in its order, then the cloud's. */
export function mergeDevices(thisDevice: string, seen: readonly { uid: string; lastSeen: string | null }[], listed: readonly ListedDevice[]): KnownDevice[] {
  const names = new Map(listed.map((d) => [d.uid, d.name.trim().slice(0, MAX_NAME) || null]));
  const lastSeen = new Map(seen.map((d) => [d.uid, d.lastSeen]));
  const uids = [thisDevice, ...seen.map((d) => d.uid), ...listed.map((d) => d.uid)].filter((d) => DEVICE_ID.test(d));
  return [...new Set(uids)].map((uid) => ({ uid, name: names.get(uid) ?? null, lastSeen: lastSeen.get(uid) ?? null }));
}
