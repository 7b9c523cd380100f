// Settings → activity: who changed what, and bringing back soft-deleted records. Offline, the
// rows' own staff and time columns tell it; a restore is an update event that clears deleted_at.
import { COUNT_ALL, counted } from "../../local-db/repository/counted";
import { restoreProduct } from "../../local-db/repository/product-writes";
import type { KnownDeviceNames } from "../../app/device-label";
import { WriteList } from "../../local-db/repository/write-list";
import { selectColumns } from "../../local-db/repository/sql";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { Right, StaffRights } from "../../staff/rights";
import { changeRow } from "../../staff/row-change";

interface Restorable {
  /** The column that names a row to a person. */
  readonly label: string;
  /** Codes that only one live row may hold. */
  readonly codes: readonly string[];
  /** The write right of the screen that owns these rows. */
  readonly right: Right;
}

export const RESTORABLE = {
  products: { label: "name_ar", codes: ["barcode", "sku", "plu"], right: "manageCatalog" },
  categories: { label: "name_ar", codes: [], right: "manageCatalog" },
  coupons: { label: "code", codes: ["code"], right: "managePromotions" },
  discounts: { label: "name_ar", codes: [], right: "managePromotions" },
  pos_customers: { label: "name", codes: [], right: "viewCustomerBalances" },
  suppliers: { label: "name", codes: [], right: "managePurchasing" },
  expenses: { label: "title", codes: [], right: "manageExpenses" },
} as const satisfies Record<string, Restorable>;

export type RestorableTable = keyof typeof RESTORABLE;
const TABLES = Object.keys(RESTORABLE) as RestorableTable[];

export interface ActivityLine {
  readonly table: RestorableTable;
  readonly uid: string;
  readonly label: string;
  readonly action: "changed" | "deleted";
  readonly at: string;
  /** The staff member who did it; null when not recorded. */
  readonly byUid: string | null;
  /** Their name, or null when they are not on this till. */
  readonly by: string | null;
}

export type RestoreResult =
  | { readonly ok: true }
  | { readonly ok: false; readonly reason: "notPermitted" | "notFound" }
  | { readonly ok: false; readonly reason: "codeHeld"; readonly code: string; readonly holder: string };

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

async function staffNames(db: StatementDriver, tenantId: string): Promise<Map<string, string>> {
  const rows = await db.all(`SELECT "uid", "name" FROM "staff_users" WHERE "tenant_id" = ?`, [tenantId]);
  return new Map(rows.flatMap((row) => (text(row.uid) && text(row.name) ? [[row.uid as string, row.name as string] as const] : [])));
}

/** The latest `limit` changes and deletions of the shop's records, newest first, from the rows themselves; and how many there are. */
export async function localActivity(db: StatementDriver, tenantId: string, limit = 100): Promise<{ lines: ActivityLine[]; total: number }> {
  const names = await staffNames(db, tenantId);
  const lines: ActivityLine[] = [];
  let total = 0;
  // The newest `limit` of every table hold the newest `limit` of them all.
  for (const table of TABLES) {
    const { label } = RESTORABLE[table];
    const found = counted(
      await db.all(
        `SELECT "uid", "${label}" AS "label", "updated_at", "deleted_at", "updated_by_staff_uid", "deleted_by_staff_uid", ${COUNT_ALL} ` +
          `FROM "${table}" WHERE "tenant_id" = ? ORDER BY COALESCE("deleted_at", "updated_at") DESC LIMIT ?`,
        [tenantId, limit],
      ),
    );
    total += found.total;
    for (const row of found.rows) {
      const uid = text(row.uid);
      const deletedAt = text(row.deleted_at);
      const at = deletedAt ?? text(row.updated_at);
      if (uid === null || at === null) continue;
      const staff = text(deletedAt ? row.deleted_by_staff_uid : row.updated_by_staff_uid);
      lines.push({ table, uid, label: text(row.label) ?? uid, action: deletedAt ? "deleted" : "changed", at, byUid: staff, by: staff === null ? null : (names.get(staff) ?? null) });
    }
  }
  return { lines: lines.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0)).slice(0, limit), total };
}

/**
 * Brings a soft-deleted record back. A code it held that a live row now holds is refused naming that
 * row; the right needed is the write right of the record's own screen.
 */
export async function restoreRecord(
  scope: { db: StatementDriver; tenantId: string; actorUid: string | null; now: () => string; newUid: () => string },
  rights: Pick<StaffRights, Right>,
  table: RestorableTable,
  uid: string,
): Promise<RestoreResult> {
  // The table may come from a page message: only the listed ones are restorable.
  if (!Object.hasOwn(RESTORABLE, table)) return { ok: false, reason: "notFound" };
  const spec: Restorable = RESTORABLE[table];
  if (!rights[spec.right]) return { ok: false, reason: "notPermitted" };
  const { db, tenantId } = scope;
  if (table === "products") return restoreOfProduct(scope, uid);
  const row = await db.get(`SELECT ${selectColumns(table)} FROM "${table}" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NOT NULL`, [tenantId, uid]);
  if (!row) return { ok: false, reason: "notFound" };
  for (const column of spec.codes) {
    const code = text(row[column]);
    if (code === null || code === "") continue;
    const holder = await db.get(
      `SELECT "uid", "${spec.label}" AS "label" FROM "${table}" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "${column}" = ? AND "uid" <> ? LIMIT 1`,
      [tenantId, code, uid],
    );
    if (holder) return { ok: false, reason: "codeHeld", code, holder: text(holder.label) ?? String(holder.uid) };
  }
  const at = scope.now();
  const writes = new WriteList(scope.newUid, at);
  changeRow(writes, table, tenantId, row, { deleted_at: null, deleted_by_staff_uid: null, updated_at: at, updated_by_staff_uid: scope.actorUid });
  await db.transaction((tx) => writes.send(tx));
  return { ok: true };
}

/** A product comes back with the units and recipe lines deleted with it, its codes checked in every column. */
async function restoreOfProduct(
  scope: { db: StatementDriver; tenantId: string; actorUid: string | null; now: () => string; newUid: () => string },
  uid: string,
): Promise<RestoreResult> {
  const context = { tenantId: scope.tenantId, deviceId: "", staffUid: scope.actorUid, now: () => new Date(scope.now()), newId: scope.newUid };
  const result = await restoreProduct(scope.db, context, uid);
  if (result.ok) return { ok: true };
  if (result.refusal.code !== "CODE_TAKEN") return { ok: false, reason: "notFound" };
  const { holder, value } = result.refusal;
  const name = holder.nameAr ?? holder.productUid;
  return { ok: false, reason: "codeHeld", code: value, holder: holder.unitName ? `${name} (${holder.unitName})` : name };
}

export interface CloudActivityLine {
  readonly uid: string;
  readonly table: string;
  readonly action: string;
  readonly deviceUid: string;
  readonly at: string;
}

export interface ActivityModel {
  /** The latest `limit` lines of the rows' own log with how many it holds, the cloud's log when it answers, and the devices' names. */
  load(limit: number): Promise<{ lines: ActivityLine[]; total: number; cloud: CloudActivityLine[] | null; devices: KnownDeviceNames }>;
  restore(table: RestorableTable, uid: string): Promise<RestoreResult>;
}

/** The cloud's log when it answers, the rows' own columns always (they also list what can be restored). */
export function createActivityModel(scope: {
  db: StatementDriver;
  tenantId: string;
  actorUid: string | null;
  rights: Pick<StaffRights, Right>;
  now: () => string;
  newUid: () => string;
  cloudLog: () => Promise<CloudActivityLine[]>;
  /** This till's device id, and the names the cloud lists the shop's devices by. */
  deviceId: string;
  cloudDevices: () => Promise<readonly { uid: string; name: string }[]>;
  afterWrite: () => void;
}): ActivityModel {
  return {
    async load(limit) {
      const [local, cloud, listed] = await Promise.all([
        localActivity(scope.db, scope.tenantId, limit),
        scope.cloudLog().catch(() => null),
        scope.cloudDevices().catch(() => []),
      ]);
      return { ...local, cloud, devices: { thisDevice: scope.deviceId, names: new Map(listed.map((d) => [d.uid, d.name])) } };
    },
    async restore(table, uid) {
      const result = await restoreRecord(scope, scope.rights, table, uid);
      if (result.ok) scope.afterWrite();
      return result;
    },
  };
}
