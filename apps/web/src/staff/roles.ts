// The grants of each role. The cloud account's membership roles ("owner",
// "manager", "accountant") read the same table as the shop's staff roles.
const ROLE_GRANTS = new Map<string, readonly string[]>([
  ["owner", ["*"]],
  ["admin", ["*"]],
  [
    "manager",
    [
      "dashboard:read",
      "sales:*",
      "products:*",
      "categories:*",
      "inventory:*",
      "invoices:*",
      "returns:*",
      "customers:*",
      "suppliers:*",
      "expenses:*",
      "purchase-orders:*",
      "stocktake:*",
      "vouchers:*",
      "shifts:*",
      "tables:*",
      "kitchen:*",
      "reports:read",
      "settings:read",
      "branches:manage",
      "transfers:dispatch",
      "transfers:receive",
      "payroll:manage",
      "rules:manage",
      "sync:write",
      "ai:use",
    ],
  ],
  [
    "cashier",
    [
      "sales:*",
      "products:read",
      "invoices:read",
      "returns:read",
      "returns:create",
      "shifts:read@own",
      "sync:write",
      "customers:read",
      "ai:use",
    ],
  ],
  [
    "viewer",
    [
      "dashboard:read",
      "reports:read",
      "invoices:read",
      "inventory:read",
      "customers:read",
      "products:read",
      "returns:read",
      "shifts:read",
    ],
  ],
  [
    "accountant",
    [
      "dashboard:read",
      "reports:read",
      "invoices:read",
      "inventory:read",
      "customers:read",
      "eta:read",
      "zatca:read",
      "exports:read",
    ],
  ],
]);

// The roles a shop may give to one of its staff records, in the order the
// staff screen offers them.
export const STAFF_ROLES = ["cashier", "manager", "admin", "viewer"] as const;
export type StaffRole = (typeof STAFF_ROLES)[number];

// A fresh list each call, so a caller that appends extra grants cannot change
// the table. Role names match exactly: "Cashier" is no role.
export function roleGrants(role: string | null | undefined): string[] {
  return [...((role != null && ROLE_GRANTS.get(role)) || [])];
}
