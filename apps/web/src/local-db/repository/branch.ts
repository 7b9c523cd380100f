// Which branch's stock this device reads and sells from.
import type { StatementDriver } from "../statement-driver";

/** The branch that matches every row. */
export const ALL_BRANCHES = "all";

export class BranchBindingRequiredError extends Error {
  override readonly name = "BranchBindingRequiredError";
  readonly code = "branch_binding_required";
  constructor(readonly liveBranches: number) {
    super(`branch_binding_required: this device is not bound to a branch and the business has ${liveBranches}`);
  }
}

interface BranchFacts {
  bound_branch_uid: string | null;
  live_count: number;
  live_branch_uid: string | null;
}

/**
 * The device's bound branch; unbound, the shop's only live branch, or its main
 * branch (the shop id) when it has none. With several live branches the device
 * cannot tell which shelf it sells from, so it must be bound first.
 */
export async function resolveDeviceBranch(driver: StatementDriver, tenantId: string, deviceId: string): Promise<string> {
  const live = `FROM "branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "status" IS NOT 'archived'`;
  const facts = (await driver.get<BranchFacts & Record<string, unknown>>(
    `SELECT (SELECT "branch_uid" FROM "device_branches" WHERE "tenant_id" = ? AND "bound_device_uid" = ? LIMIT 1) ` +
      `AS "bound_branch_uid", (SELECT COUNT(*) ${live}) AS "live_count", (SELECT MIN("uid") ${live}) AS "live_branch_uid"`,
    [tenantId, deviceId, tenantId, tenantId],
  )) as BranchFacts;
  if (facts.bound_branch_uid !== null) return facts.bound_branch_uid;
  if (facts.live_count === 1 && facts.live_branch_uid !== null) return facts.live_branch_uid;
  if (facts.live_count > 1) throw new BranchBindingRequiredError(facts.live_count);
  if (tenantId === "") throw new Error("the main branch is named by the shop id, and this repository has none");
  return tenantId;
}

/** Whether a row of the alias belongs to the branch: rows without a branch belong to the main branch. */
export function branchTest(alias: string, branch: string): { sql: string; params: string[] } {
  if (branch === ALL_BRANCHES) return { sql: "1 = 1", params: [] };
  return { sql: `COALESCE(${alias}."branch_uid", ${alias}."tenant_id") = ?`, params: [branch] };
}

/** The branch test as a clause joined with AND, or nothing for every branch (null or "all"). */
export function andBranch(alias: string, branch: string | null): { sql: string; args: string[] } {
  if (branch === null || branch === ALL_BRANCHES) return { sql: "", args: [] };
  const test = branchTest(alias, branch);
  return { sql: ` AND ${test.sql}`, args: test.params };
}
