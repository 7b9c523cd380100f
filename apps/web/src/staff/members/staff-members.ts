// The shop's staff records and the branches each works in, written through the repository with an
// outbox event per row so that they work offline and reach the cloud.
import { selectColumns } from "../../local-db/repository/sql";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import { WriteList } from "../../local-db/repository/write-list";
import { STAFF_ROLES, type StaffRole } from "../roles";
import { changeRow } from "../row-change";
import type { WriteGuard } from "../guard";

export interface StaffMemberRow {
  readonly uid: string;
  readonly name: string;
  /** The stored role; the owner's record may carry one the screen does not assign. */
  readonly role: string;
  readonly active: boolean;
  readonly branchUids: readonly string[];
}

export interface StaffMemberForm {
  readonly name: string;
  readonly role: StaffRole;
  readonly active: boolean;
  readonly branchUids: readonly string[];
}

export type StaffRefusal = "name" | "role" | "noBranch" | "unknownBranch" | "notFound";
export type StaffSaveResult = { readonly ok: true; readonly uid: string } | { readonly ok: false; readonly reason: StaffRefusal };

export interface WriteScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly now: () => string;
  readonly newUid: () => string;
  /** Asked before every write. */
  readonly guard: WriteGuard;
}

const MAX_NAME = 120;
const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

/** Live staff records by name; rows without a text uid or name are left out. */
export async function listStaffMembers(db: StatementDriver, tenantId: string): Promise<StaffMemberRow[]> {
  const rows = await db.all(
    `SELECT "uid", "name", "role", "is_active" FROM "staff_users" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "name", "uid"`,
    [tenantId],
  );
  const links = await db.all(
    `SELECT "staff_uid", "branch_uid" FROM "staff_branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "created_at", "uid"`,
    [tenantId],
  );
  const branches = new Map<string, string[]>();
  for (const link of links) {
    const staff = text(link.staff_uid);
    const branch = text(link.branch_uid);
    if (staff === null || branch === null) continue;
    const list = branches.get(staff) ?? [];
    if (!list.includes(branch)) list.push(branch);
    branches.set(staff, list);
  }
  return rows.flatMap((row) => {
    const uid = text(row.uid);
    const name = text(row.name);
    if (uid === null || name === null) return [];
    return [{ uid, name, role: text(row.role) ?? "", active: row.is_active !== 0, branchUids: branches.get(uid) ?? [] }];
  });
}

async function liveBranchUids(db: StatementDriver, tenantId: string): Promise<Set<string>> {
  const rows = await db.all(
    `SELECT "uid" FROM "branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "status" IS NOT 'archived'`,
    [tenantId],
  );
  // A shop with no branch rows yet sells from its main branch, named by the shop id.
  return new Set(rows.length === 0 ? [tenantId] : rows.flatMap((row) => (typeof row.uid === "string" ? [row.uid] : [])));
}

function formRefusal(form: StaffMemberForm): StaffRefusal | null {
  const name = form.name.trim();
  if (name === "" || name.length > MAX_NAME) return "name";
  if (!(STAFF_ROLES as readonly string[]).includes(form.role)) return "role";
  return form.branchUids.length === 0 ? "noBranch" : null;
}

/**
 * Adds the staff record (uid null) or changes it, and makes its staff_branches rows match the form:
 * new links are inserted, dropped ones soft-deleted; all in one transaction with their events.
 */
export async function saveStaffMember(scope: WriteScope, uid: string | null, form: StaffMemberForm): Promise<StaffSaveResult> {
  scope.guard.require("editStaff");
  const refusal = formRefusal(form);
  if (refusal) return { ok: false, reason: refusal };
  const { db, tenantId } = scope;
  const live = await liveBranchUids(db, tenantId);
  if (form.branchUids.some((branch) => !live.has(branch))) return { ok: false, reason: "unknownBranch" };
  const at = scope.now();
  const writes = new WriteList(scope.newUid, at);
  const fields = { name: form.name.trim(), role: form.role, is_active: form.active ? 1 : 0 };
  let staffUid: string;
  let held: readonly { branch: string; row: Row }[] = [];
  if (uid === null) {
    staffUid = scope.newUid();
    writes.insert("staff_users", { uid: staffUid, tenant_id: tenantId, ...fields, created_at: at, updated_at: at, deleted_at: null });
  } else {
    const row = await db.get(
      `SELECT ${selectColumns("staff_users")} FROM "staff_users" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
      [tenantId, uid],
    );
    if (!row) return { ok: false, reason: "notFound" };
    staffUid = uid;
    changeRow(writes, "staff_users", tenantId, row, { ...fields, updated_at: at });
    const links = await db.all(
      `SELECT ${selectColumns("staff_branches")} FROM "staff_branches" WHERE "tenant_id" = ? AND "staff_uid" = ? AND "deleted_at" IS NULL`,
      [tenantId, uid],
    );
    held = links.flatMap((link) =>
      typeof link.uid === "string" && typeof link.branch_uid === "string" ? [{ branch: link.branch_uid, row: link }] : [],
    );
  }
  for (const link of held) {
    if (form.branchUids.includes(link.branch)) continue;
    changeRow(writes, "staff_branches", tenantId, link.row, { deleted_at: at, updated_at: at });
  }
  for (const branch of new Set(form.branchUids)) {
    if (held.some((link) => link.branch === branch)) continue;
    writes.insert("staff_branches", {
      uid: scope.newUid(),
      tenant_id: tenantId,
      staff_uid: staffUid,
      branch_uid: branch,
      created_at: at,
      updated_at: at,
      deleted_at: null,
    });
  }
  await db.transaction((tx) => writes.send(tx));
  return { ok: true, uid: staffUid };
}
