// Who may change stock: inventory writes need the role's "inventory:update" grant, stocktake writes its
// "stocktake:create" grant. With no one signed in the till is not locked down.
import { can } from "../staff/can";
import { roleGrants } from "../staff/roles";

export interface StockRights {
  updateInventory: boolean;
  createStocktake: boolean;
}

export function stockRights(staff: { role: string | null | undefined } | null, tenantId: string | null, now = new Date()): StockRights {
  if (!staff) return { updateInventory: true, createStocktake: true };
  const grants = roleGrants(staff.role);
  return {
    updateInventory: can(grants, "inventory:update", { tenantId, now }),
    createStocktake: can(grants, "stocktake:create", { tenantId, now }),
  };
}

export class StockRightError extends Error {
  override readonly name = "StockRightError";
  readonly code = "stock_not_allowed";
  constructor(readonly right: keyof StockRights) {
    super(`the signed-in staff member may not do this: ${right}`);
  }
}
