import type { SyncRecord, Tenant } from "./world.js";

// The roles a till may give a staff record; the owner's record is the cloud's own.
const ROLES = new Set(["cashier", "manager", "admin", "viewer"]);
const MAX_NAME = 120;

/**
 * Staff records a till pushed become staff members this stand-in signs in: a new one without a PIN
 * (it signs in once a PIN is set), a changed one keeps its PIN. A record with a malformed name or role,
 * or one that would turn into or out of the owner, is left alone.
 */
export function adoptPushedStaff(tenant: Tenant, records: readonly SyncRecord[]): void {
  for (const record of records) {
    if (record.tableName !== "staff_users" || (record.action !== "insert" && record.action !== "update")) continue;
    const { name, role, is_active: active, deleted_at: deletedAt, tenant_id: tenantId } = record.payload ?? {};
    if (typeof name !== "string" || name.trim() === "" || name.length > MAX_NAME) continue;
    if (typeof role !== "string" || !ROLES.has(role) || (tenantId !== undefined && tenantId !== tenant.uid)) continue;
    const isActive = active !== 0 && active !== false && (deletedAt === null || deletedAt === undefined);
    const held = tenant.staff.find((s) => s.uid === record.rowUid);
    if (held?.role === "owner") continue;
    if (held) Object.assign(held, { name: name.trim(), role, isActive });
    else tenant.staff.push({ uid: record.rowUid, name: name.trim(), role, pinHash: "", isActive });
  }
}
