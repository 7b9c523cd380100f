import { can } from "./can";
import type { GrantContext } from "./grant";
import { roleGrants } from "./roles";

// The signed-in staff member as the rights need them; a full staff record fits.
export interface StaffMember {
  role: string | null | undefined;
  uid: string;
}

// Each right is one check (viewAssistant needs both keys). "tenant" rights
// carry the shop's tenant id, so a grant scoped to that tenant applies to
// them; the others are checked without one.
const RIGHTS = {
  overridePrice: { keys: ["products:update"], tenant: false },
  manageCatalog: { keys: ["products:update"], tenant: false },
  managePurchasing: { keys: ["purchase-orders:create"], tenant: false },
  manageExpenses: { keys: ["expenses:create"], tenant: false },
  managePromotions: { keys: ["products:update"], tenant: false },
  discount: { keys: ["sales:discount"], tenant: false },
  quickAdd: { keys: ["sales:create"], tenant: false },
  viewReports: { keys: ["reports:read"], tenant: true },
  viewProfit: { keys: ["reports:profit"], tenant: true },
  viewDashboard: { keys: ["dashboard:read"], tenant: true },
  viewPurchasing: { keys: ["purchase-orders:create"], tenant: true },
  viewExpenses: { keys: ["expenses:create"], tenant: true },
  viewCustomers: { keys: ["customers:read"], tenant: true },
  viewCustomerBalances: { keys: ["customers:update"], tenant: true },
  viewStockCost: { keys: ["products:update"], tenant: true },
  viewCoupons: { keys: ["products:update"], tenant: true },
  approveUnmatchedCharge: { keys: ["invoices:void"], tenant: true },
  viewTaxReturn: { keys: ["exports:read"], tenant: true },
  viewSettings: { keys: ["settings:read"], tenant: true },
  viewCatalog: { keys: ["products:update"], tenant: true },
  viewStock: { keys: ["inventory:read"], tenant: true },
  viewOffers: { keys: ["products:update"], tenant: true },
  viewAssistant: { keys: ["ai:use", "reports:read"], tenant: true },
  signOutDevice: { keys: ["settings:read"], tenant: true },
  dispatchTransfers: { keys: ["transfers:dispatch"], tenant: false },
  receiveTransfers: { keys: ["transfers:receive"], tenant: false },
  viewRoster: { keys: ["shifts:close"], tenant: true },
  viewSales: { keys: ["sales:create"], tenant: true },
  viewBranches: { keys: ["branches:manage"], tenant: true },
  viewRules: { keys: ["rules:manage"], tenant: false },
} as const satisfies Record<string, { keys: readonly string[]; tenant: boolean }>;

export type Right = keyof typeof RIGHTS;
export type StaffRights = Record<Right, boolean>;

export interface RightsOptions {
  tenantId?: string | null;
  now?: Date;
  extraPermissions?: readonly string[];
}

// What the screens may show and do for the signed-in staff member. With no one
// signed in the till is not locked down: every right holds.
export function staffRights(staff: StaffMember | null | undefined, options: RightsOptions = {}): StaffRights {
  const grants = staff ? [...roleGrants(staff.role), ...(options.extraPermissions ?? [])] : [];
  // One instant for the whole record, so no two rights disagree about
  // whether the same grant has expired.
  const now = options.now ?? new Date();
  const tenantContext: GrantContext = { tenantId: options.tenantId, now };
  const plainContext: GrantContext = { now };

  const rights = {} as StaffRights;
  for (const [right, { keys, tenant }] of Object.entries(RIGHTS) as [Right, (typeof RIGHTS)[Right]][]) {
    rights[right] = !staff || keys.every((key) => can(grants, key, tenant ? tenantContext : plainContext));
  }
  return rights;
}
