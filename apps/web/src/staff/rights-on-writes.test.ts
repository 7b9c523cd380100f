// Every role against every write, through the controllers the screens use, over a real shop database: a
// write without its right answers the right's denial and leaves the database as it was.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createCatalogueController } from "../catalogue/catalogue-controller";
import { createCustomersController } from "../customers/customers-controller";
import { createExpensesController } from "../expenses/expenses-controller";
import { countOutbox } from "../local-db/repository/outbox";
import { createShopRepository } from "../local-db/repository/shop-repository";
import { createPurchasingRepository, createStockRepository } from "../local-db/repository/stock-writes/repositories";
import type { StatementDriver } from "../local-db/statement-driver";
import { cashSale, saleLine } from "../local-db/testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { context, seedProduct, SHOP } from "../local-db/testing/stock-fixture";
import { createPromotionsController } from "../promotions/promotions-controller";
import { createPurchasingActions } from "../purchasing/purchasing-actions";
import { createReturnDesk } from "../sales/returns/return-desk";
import { createStoreController } from "../screens/settings/store-controller";
import { createRulesController } from "../shop-rules/rules-controller";
import { guardedStock } from "../stock/guarded-stock";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { WriteAction } from "./actions";
import { createBranchesController } from "./branches/branches-controller";
import { saveStaffMember } from "./members/staff-members";
import { setPayTerms } from "./payroll/payroll";
import { createRosterController } from "./roster/roster-controller";
import { RightDenied, writeGuard, type WriteGuard } from "./guard";

const ROLES = ["owner", "admin", "manager", "cashier", "viewer", "accountant"] as const;
type Role = (typeof ROLES)[number];
const MANAGERS: readonly Role[] = ["owner", "admin", "manager"];

// What each write answered: written, or refused for want of the named right.
type Outcome = "written" | { denied: WriteAction };

interface Write {
  readonly action: WriteAction;
  readonly allowed: readonly Role[];
  readonly run: (db: StatementDriver, guard: WriteGuard) => Promise<unknown>;
}

const store = { tenantId: SHOP, deviceId: "till-1", staffUid: "staff-1", now: () => new Date("2024-05-03T09:00:00.000Z") };
let uids = 0;
const staffScope = (db: StatementDriver, guard: WriteGuard) => ({
  db, tenantId: SHOP, guard, now: () => "2024-05-03T09:00:00.000Z", newUid: () => `01UID${String(++uids).padStart(21, "0")}`,
});
const MAIN = { uid: SHOP, nameAr: "الرئيسي", nameEn: null, code: "MAIN" };

const WRITES: readonly Write[] = [
  {
    action: "postReturn",
    allowed: [...MANAGERS, "cashier"],
    async run(db, guard) {
      const sale = await createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }).recordSale(
        cashSale([saleLine({ productUid: "p1", qty: 2, unitPrice: 100 })]),
      );
      const [item] = await db.all<{ uid: string }>(`SELECT "uid" FROM "invoice_items" WHERE "invoice_uid" = ?`, [sale.invoiceUid]);
      const before = await countOutbox(db);
      const desk = createReturnDesk({ db, tenantId: SHOP, deviceId: "till-1", taxAt: () => ({ ratePercent: 15, inclusive: true }), staffUid: () => "staff-1", guard, shiftUid: () => null });
      const answer = await desk.post({ invoiceUid: sale.invoiceUid, reason: "defective", refundMethod: "cash", lines: [{ invoiceItemUid: item!.uid, qty: 1, restock: true }] });
      // The sale was the fixture's; only the return is under test.
      return { answer, wroteSince: (await countOutbox(db)) - before };
    },
  },
  {
    action: "manageCustomers",
    allowed: MANAGERS,
    run: (db, guard) =>
      createCustomersController({ db, context: store, guard, currency: "SAR", currentShift: async () => null }).save({
        name: "سالم", phone: "0550", email: null, address: null, creditLimit: 0, notes: null, isActive: true,
      }),
  },
  {
    action: "takeCustomerPayment",
    allowed: MANAGERS,
    run: async (db, guard) => {
      // The customer owes 11.00 on account: a payment above what is owed is refused for everyone.
      await insertRows(db, SHOP, "invoices", [{ uid: "owed", invoice_number: "N-OWED", total: 1100, currency: "SAR", customer_uid: "c1", sold_at: "2024-05-01T09:00:00.000Z" }]);
      await insertRows(db, SHOP, "invoice_payments", [{ uid: "owed-p", invoice_uid: "owed", method: "deferred", amount: 1100 }]);
      return createCustomersController({ db, context: store, guard, currency: "SAR", currentShift: async () => null }).takePayment("c1", 500, "card");
    },
  },
  {
    action: "recordExpenses",
    allowed: MANAGERS,
    run: (db, guard) =>
      createExpensesController({
        db, context: store, guard, currency: "SAR", currentShift: async () => null,
        recordExpense: (expense) => createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }).recordExpense(expense),
      }).record({ title: "Water", amount: 500, category: "bills", paymentMethod: "card", fromDrawer: false, date: "2024-05-03", notes: "", recurrence: null }),
  },
  {
    action: "editCatalogue",
    allowed: MANAGERS,
    run: (db, guard) => createCatalogueController({ db, repo: createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }), context: store, guard }).remove("p1"),
  },
  {
    action: "editCategories",
    allowed: MANAGERS,
    run: (db, guard) =>
      createCatalogueController({ db, repo: createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }), context: store, guard }).saveCategory({
        nameAr: "ألبان", nameEn: null, parentUid: null, sortOrder: 0, isActive: true, kitchenStationUid: null,
      }),
  },
  {
    action: "editPromotions",
    allowed: MANAGERS,
    run: (db, guard) =>
      createPromotionsController({ db, context: store, guard, country: "SA" }).saveCoupon({
        code: "SUMMER10", type: "percentage", value: 1000, minPurchase: 0, maxUses: 0, startsAt: null, endsAt: null, isActive: true,
      }),
  },
  {
    action: "editRules",
    allowed: MANAGERS,
    run: (db, guard) =>
      createRulesController({
        db, context: store, guard, describe: () => ({ sentence: "s", language: "en" }), online: () => true,
        parseSentence: async () => ({ understood: false, rule: null, messageAr: "", messageEn: "" }),
      }).save({ trigger: "discount_above", percent: 20 }, 12),
  },
  {
    action: "adjustStock",
    allowed: MANAGERS,
    run: (db, guard) => guardedStock(createStockRepository(db, context()), guard).adjustStock({ productUid: "p1", qtyDelta: -1, reason: "damaged" }),
  },
  {
    action: "countStock",
    allowed: MANAGERS,
    run: (db, guard) => guardedStock(createStockRepository(db, context()), guard).startStocktake({ scope: { kind: "all" } }),
  },
  {
    action: "editPurchasing",
    allowed: MANAGERS,
    run: (db, guard) =>
      createPurchasingActions({ repo: createPurchasingRepository(db, context()), guard, openShiftUid: async () => null }).saveSupplier({ name: "Dairy Co" }),
  },
  {
    action: "editStaff",
    allowed: ["owner", "admin"],
    run: (db, guard) => saveStaffMember(staffScope(db, guard), null, { name: "Sara", role: "cashier", active: true, branchUids: [SHOP] }),
  },
  {
    action: "editBranches",
    allowed: MANAGERS,
    run: (db, guard) =>
      createBranchesController({ ...staffScope(db, guard), deviceId: "till-1", accountUid: null, cloudDevices: async () => [], afterWrite: () => undefined }).save(null, {
        nameAr: "فرع ب", nameEn: "Branch B", code: "BB", phone: "", address: "",
      }),
  },
  {
    action: "payPayroll",
    allowed: MANAGERS,
    run: (db, guard) =>
      setPayTerms({ ...staffScope(db, guard), deviceId: "till-1", actorUid: "staff-1", currency: "SAR" }, "staff-1", { salaryMinor: 300_000, cycle: "monthly", effectiveFrom: "2024-05-01" }),
  },
  {
    action: "editRoster",
    allowed: MANAGERS,
    run: (db, guard) => createRosterController({ ...staffScope(db, guard), mainBranch: MAIN, afterWrite: () => undefined }).saveWeek(SHOP, []),
  },
  {
    action: "editSettings",
    allowed: ["owner", "admin"],
    run: async (db, guard) => {
      const controller = createStoreController({ ...staffScope(db, guard), accountCountry: "SA" });
      return controller.save({ ...(await controller.load())!.form, name: "بقالة النور" });
    },
  },
];

// A write's answer as the table reads it; the return desk answers how many events it wrote beside it.
function outcomeOf(answer: unknown): Outcome {
  const value = (answer as { answer?: unknown })?.answer ?? answer;
  const kind = (value as { kind?: unknown; status?: unknown; code?: unknown }) ?? {};
  if (kind.kind === "denied") return { denied: (value as { action: WriteAction }).action };
  if (kind.status === "refused" && kind.code === "denied") return { denied: "postReturn" };
  if (kind.kind === "failed" || kind.kind === "refused" || kind.status === "refused" || (value as { ok?: unknown })?.ok === false) throw new Error(`the write failed: ${JSON.stringify(value)}`);
  return "written";
}

describe.skipIf(!(await replicaDoorsReady()))("rights on every write, role by role", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10 });
    await db.run(
      `INSERT INTO "pos_customers" ("uid", "tenant_id", "name", "phone", "created_at", "updated_at") VALUES ('c1', ?, 'نورة', '0560', ?, ?)`,
      [SHOP, "2024-05-01T00:00:00.000Z", "2024-05-01T00:00:00.000Z"],
    );
    return db;
  }

  const cases = WRITES.flatMap((write) => ROLES.map((role) => [write.action, role, write.allowed.includes(role), write] as const));
  it.each(cases)("%s by the %s: allowed %s", async (action, role, allowed, write) => {
    const db = await shop();
    const guard = writeGuard(() => ({ staff: { uid: `staff-${role}`, role }, tenantId: SHOP }));
    const before = await countOutbox(db);
    let outcome: Outcome;
    let wrote: number;
    try {
      const answer = await write.run(db, guard);
      outcome = outcomeOf(answer);
      wrote = (answer as { wroteSince?: number })?.wroteSince ?? (await countOutbox(db)) - before;
    } catch (error) {
      if (!(error instanceof RightDenied)) throw error;
      outcome = { denied: error.action };
      wrote = (await countOutbox(db)) - before;
    }
    expect(outcome).toEqual(allowed ? "written" : { denied: action });
    if (allowed) expect(wrote).toBeGreaterThan(0);
    else expect(wrote).toBe(0);
  });
});
