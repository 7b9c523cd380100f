import { describe, expect, it } from "vitest";
import { checkAccess } from "./access";
import { staffRights } from "../../staff/rights";
import { visibleTabs } from "./visible-tabs";

const rightsOf = (role: string, extraPermissions?: string[]) => staffRights({ role, uid: "s" }, { tenantId: "shop-1", extraPermissions });

describe("the store screens by right", () => {
  it.each<[string, string[] | undefined, Record<string, unknown>]>([
    ["owner", undefined, { products: ["products", "categories", "inventory", "stocktake", "labels", "transfers"], promotions: ["rules", "coupons", "loyalty"], expenses: true, customers: true, writes: [true, true, true, true] }],
    ["manager", undefined, { products: ["products", "categories", "inventory", "stocktake", "labels", "transfers"], promotions: ["rules", "coupons", "loyalty"], expenses: true, customers: true, writes: [true, true, true, true] }],
    ["cashier", undefined, { products: [], promotions: [], expenses: false, customers: true, writes: [false, false, false, false] }],
    ["viewer", undefined, { products: ["inventory", "stocktake", "transfers"], promotions: [], expenses: false, customers: true, writes: [false, false, false, false] }],
    ["accountant", undefined, { products: ["inventory", "stocktake", "transfers"], promotions: [], expenses: false, customers: true, writes: [false, false, false, false] }],
    ["cashier", ["expenses:create", "customers:update"], { products: [], promotions: [], expenses: true, customers: true, writes: [false, true, false, true] }],
  ])("%s %j", (role, extra, want) => {
    const rights = rightsOf(role, extra);
    expect({
      products: visibleTabs("products", rights, 2),
      promotions: visibleTabs("promotions", rights),
      expenses: checkAccess("expenses", null, rights).allowed,
      customers: checkAccess("customers", null, rights).allowed,
      writes: [rights.manageCatalog, rights.manageExpenses, rights.managePromotions, rights.viewCustomerBalances],
    }).toEqual(want);
  });

  it("shows transfers only with more than one live branch", () => {
    expect(visibleTabs("products", rightsOf("owner"), 1)).not.toContain("transfers");
  });
});
