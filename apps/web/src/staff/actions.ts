// The writes a staff member may make, each with the one grant key it needs. Every write path asks the
// guard (./guard.ts) for its action before it writes, and the screens offer an action only with it.
import { can } from "./can";
import type { GrantContext } from "./grant";
import { roleGrants } from "./roles";
import type { RightsOptions, StaffMember } from "./rights";

const ACTIONS = {
  sell: "sales:create",
  reprintInvoice: "sales:reprint",
  postReturn: "returns:create",
  manageCustomers: "customers:update",
  takeCustomerPayment: "customers:update",
  recordExpenses: "expenses:create",
  adjustStock: "inventory:update",
  countStock: "stocktake:create",
  dispatchTransfer: "transfers:dispatch",
  receiveTransfer: "transfers:receive",
  editCatalogue: "products:update",
  editCategories: "categories:update",
  editPromotions: "products:update",
  editPurchasing: "purchase-orders:create",
  editSettings: "settings:update",
  editStaff: "staff:manage",
  editBranches: "branches:manage",
  payPayroll: "payroll:manage",
  editRoster: "shifts:schedule",
  editRules: "rules:manage",
  editTables: "tables:update",
} as const satisfies Record<string, string>;

export type WriteAction = keyof typeof ACTIONS;
export type ActionRights = Record<WriteAction, boolean>;
export const WRITE_ACTIONS = Object.keys(ACTIONS) as WriteAction[];

/**
 * What the staff member may write in this shop, checked with the shop's tenant id so a grant scoped to it
 * applies. With no one signed in the till is not locked down: every action is allowed.
 */
export function actionRights(staff: StaffMember | null | undefined, options: RightsOptions = {}): ActionRights {
  const grants = staff ? [...roleGrants(staff.role), ...(options.extraPermissions ?? [])] : [];
  const context: GrantContext = { tenantId: options.tenantId, now: options.now ?? new Date() };
  const rights = {} as ActionRights;
  for (const action of WRITE_ACTIONS) rights[action] = !staff || can(grants, ACTIONS[action], context);
  return rights;
}
