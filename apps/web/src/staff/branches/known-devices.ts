// The devices a branch can be bound to: this till, those seen in the shop's own rows, and those the
// cloud lists when it answers.
import type { StatementDriver } from "../../local-db/statement-driver";

const DEVICE_ID = /^[0-9A-Za-z_-]{1,64}$/;

export async function devicesInShopData(db: StatementDriver, tenantId: string): Promise<string[]> {
  const rows = await db.all(
    `SELECT "bound_device_uid" AS "device" FROM "device_branches" WHERE "tenant_id" = ? ` +
      `UNION SELECT "device_uid" FROM "shifts" WHERE "tenant_id" = ? ` +
      `UNION SELECT "device_uid" FROM "invoices" WHERE "tenant_id" = ? ` +
      `UNION SELECT "device_uid" FROM "staff_sessions" WHERE "tenant_id" = ? LIMIT 500`,
    [tenantId, tenantId, tenantId, tenantId],
  );
  return rows.flatMap((row) => (typeof row.device === "string" && DEVICE_ID.test(row.device) ? [row.device] : []));
}

/** This device first, then the others once each, in order. */
export function mergeDevices(thisDevice: string, ...lists: readonly (readonly string[])[]): string[] {
  return [...new Set([thisDevice, ...lists.flat().filter((d) => DEVICE_ID.test(d))])];
}
