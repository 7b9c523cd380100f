import { describe, expect, it } from "vitest";
import { roleGrants } from "./roles";
import { type StaffRights, staffRights } from "./rights";

const EVERY_RIGHT = [
  "overridePrice",
  "manageCatalog",
  "managePurchasing",
  "manageExpenses",
  "managePromotions",
  "discount",
  "quickAdd",
  "viewReports",
  "viewProfit",
  "viewDashboard",
  "viewPurchasing",
  "viewExpenses",
  "viewCustomers",
  "viewCustomerBalances",
  "viewStockCost",
  "viewCoupons",
  "approveUnmatchedCharge",
  "viewTaxReturn",
  "viewSettings",
  "viewCatalog",
  "viewStock",
  "viewOffers",
  "viewAssistant",
  "signOutDevice",
  "dispatchTransfers",
  "receiveTransfers",
  "viewRoster",
  "viewSales",
  "viewBranches",
  "viewRules",
] as const;

type Right = (typeof EVERY_RIGHT)[number];

function only(...held: Right[]): StaffRights {
  return Object.fromEntries(EVERY_RIGHT.map((right) => [right, held.includes(right)])) as StaffRights;
}

function allBut(...missing: Right[]): StaffRights {
  return only(...EVERY_RIGHT.filter((right) => !missing.includes(right)));
}

const NOW = new Date("2025-06-01T12:00:00Z");
const staff = (role: string | null) => ({ role, uid: "u1" });

describe("staffRights by role", () => {
  it.each<[string, StaffRights]>([
    ["owner", allBut()],
    ["admin", allBut()],
    // invoices:void falls inside invoices:*; exports:read and reports:profit are outside the list
    ["manager", allBut("viewProfit", "viewTaxReturn")],
    ["cashier", only("discount", "quickAdd", "viewCustomers", "viewSales")],
    ["viewer", only("viewReports", "viewDashboard", "viewCustomers", "viewStock")],
    ["accountant", only("viewReports", "viewDashboard", "viewCustomers", "viewStock", "viewTaxReturn")],
  ])("%s", (role, expected) => {
    expect(staffRights(staff(role), { tenantId: "t1", now: NOW })).toEqual(expected);
  });

  it.each(["Cashier", "ADMIN", " owner", "", null, "toString", "__proto__", "constructor"])(
    "role %j has no grants and no rights",
    (role) => {
      expect(roleGrants(role)).toEqual([]);
      expect(staffRights(staff(role), { tenantId: "t1", now: NOW })).toEqual(only());
    },
  );

  it.each([null, undefined])("with no staff signed in (%j) every right holds", (nobody) => {
    expect(staffRights(nobody)).toEqual(allBut());
  });

  it("hands out a fresh list of grants each time", () => {
    roleGrants("cashier").push("*");
    expect(roleGrants("cashier")).not.toContain("*");
  });
});

describe("staffRights with extra grants", () => {
  // No role, so every right below comes from the extra grants alone.
  const rights = (extraPermissions: string[], tenantId?: string, now = NOW) =>
    staffRights(staff(null), { tenantId, now, extraPermissions });

  it("a denial of reports:read beside * takes the reports and the assistant away", () => {
    expect(rights(["*", "!reports:read"], "t1")).toEqual(allBut("viewReports", "viewAssistant"));
  });

  it("a tenant-scoped grant applies only in its tenant and never to rights checked without one", () => {
    const scoped = ["reports:read@tenant:t1", "products:update@tenant:t1"];
    expect(rights(scoped, "t1")).toEqual(
      only("viewReports", "viewStockCost", "viewCoupons", "viewCatalog", "viewOffers"),
    );
    expect(rights(scoped, "t2")).toEqual(only());
    expect(rights(scoped)).toEqual(only());
  });

  it("checks with the tenant exactly the rights that carry it", () => {
    expect(rights(["*@tenant:t1"], "t1")).toEqual(
      allBut(
        "overridePrice",
        "manageCatalog",
        "managePurchasing",
        "manageExpenses",
        "managePromotions",
        "discount",
        "quickAdd",
        "dispatchTransfers",
        "receiveTransfers",
        "viewRules",
      ),
    );
  });

  it.each<[string, boolean]>([
    ["sales:discount|2025-05-31", false],
    ["sales:discount|2025-06-30", true],
    ["sales:discount|until further notice", true],
  ])("%j gives the discount right: %j", (grant, expected) => {
    expect(rights([grant], "t1").discount).toBe(expected);
  });

  it("judges every right, with or without the tenant, at the one given instant", () => {
    const grants = ["sales:discount|2025-05-31", "reports:read@tenant:t1|2025-05-31"];
    expect(rights(grants, "t1", new Date("2025-05-30T00:00:00Z"))).toEqual(only("discount", "viewReports"));
    expect(rights(grants, "t1", NOW)).toEqual(only());
  });
});
