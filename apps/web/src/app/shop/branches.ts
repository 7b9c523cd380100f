// The shop's live branches as the branch picker offers them, and binding this device to one.
import { newUlid } from "../../common/ulid";
import { OUTBOX_INSERT_SQL } from "../../local-db/replica-ddl.generated";
import { BranchBindingRequiredError, resolveDeviceBranch } from "../../local-db/repository/branch";
import type { StatementDriver } from "../../local-db/statement-driver";

export interface BranchChoice {
  uid: string;
  nameAr: string;
  nameEn: string | null;
  code: string;
}

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

// The main branch (its uid is the shop id) first, then by creation time and uid.
export async function liveBranches(driver: StatementDriver, tenantId: string): Promise<BranchChoice[]> {
  const rows = await driver.all(
    `SELECT "uid", "name_ar", "name_en", "code" FROM "branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `AND "status" IS NOT 'archived' ORDER BY ("uid" = ?) DESC, "created_at", "uid"`,
    [tenantId, tenantId],
  );
  return rows.flatMap((row) => {
    const uid = text(row.uid);
    const nameAr = text(row.name_ar);
    if (!uid || nameAr === null) return [];
    return [{ uid, nameAr, nameEn: text(row.name_en), code: text(row.code) ?? "" }];
  });
}

// Whether the device must choose: not bound while the shop has several live branches.
export async function mustChooseBranch(driver: StatementDriver, tenantId: string, deviceId: string): Promise<boolean> {
  try {
    await resolveDeviceBranch(driver, tenantId, deviceId);
    return false;
  } catch (error) {
    if (error instanceof BranchBindingRequiredError) return true;
    throw error;
  }
}

export interface Binding {
  tenantId: string;
  deviceId: string;
  branchUid: string;
  accountUid: string | null;
}

// The binding row and its outbox event in one transaction, so it holds offline and syncs later.
export async function bindDeviceBranch(driver: StatementDriver, binding: Binding, now = new Date()): Promise<void> {
  const at = now.toISOString();
  const row = {
    uid: newUlid(now.getTime()),
    tenant_id: binding.tenantId,
    bound_device_uid: binding.deviceId,
    branch_uid: binding.branchUid,
    bound_by_account_uid: binding.accountUid,
    created_at: at,
  };
  await driver.transaction(async (tx) => {
    await tx.run(
      `INSERT INTO "device_branches" ("uid", "tenant_id", "bound_device_uid", "branch_uid", "bound_by_account_uid", "created_at") ` +
        `VALUES (?, ?, ?, ?, ?, ?)`,
      [row.uid, row.tenant_id, row.bound_device_uid, row.branch_uid, row.bound_by_account_uid, row.created_at],
    );
    await tx.run(OUTBOX_INSERT_SQL, [newUlid(now.getTime()), "device_branches", "insert", row.uid, JSON.stringify(row), at]);
  });
}
