// A selling session's dependencies for the selling tests: a Saudi shop, prices with tax included, the
// cashier signed in and attested, and a posting that always succeeds unless the test says otherwise.
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { SellingDeps } from "../selling-controller";
import type { ShopSettings } from "../shop-settings";
import { AT, SHOP } from "./shop-database";

export const SAUDI_SHOP: ShopSettings = {
  country: "SA",
  currency: "SAR",
  tax: { ratePercent: 15, inclusive: true },
  loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
};

export const sellingDeps = (db: StatementDriver, changes: Partial<SellingDeps<string>> = {}): SellingDeps<string> => ({
  db,
  tenantId: SHOP,
  branchUid: "branch",
  deviceUid: "device",
  settings: SAUDI_SHOP,
  stock: createShopRepository(db, { tenantId: SHOP, deviceId: "device" }),
  language: "ar",
  staff: { uid: "cashier", role: "cashier" },
  attested: () => true,
  postSale: async () => ({ status: "posted", sale: "sale" }),
  now: () => new Date(AT),
  ...changes,
});
