import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { createReportsController } from "../reports/reports-controller";
import { staffRights } from "../staff/rights";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createAssistantController } from "./assistant-controller";

const TENANT = "shop-1";
const VIEWER = { staffUid: null, deviceId: "till-1", now: () => new Date(2024, 4, 1, 18), newUid: () => "v" };
const NOW = new Date(2024, 4, 1, 18);
const SOLD = new Date(2024, 4, 1, 12).toISOString();

async function demoShop(replicas: ReplicaDoors): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  await insertRows(db, TENANT, "products", [
    { uid: "P1", name_ar: "ماء", name_en: "Water", barcode: "6281001000017", min_stock: 5 },
    { uid: "P2", name_ar: "أرز", name_en: "Rice", barcode: "6281001000024", min_stock: 0 },
  ]);
  await insertRows(db, TENANT, "product_batches", [
    { uid: "B1", product_uid: "P1", batch_number: "L-1", expiry_date: "2024-12-01", received_at: SOLD },
    { uid: "B2", product_uid: "P2", batch_number: "L-2", expiry_date: "2024-05-20", received_at: SOLD },
  ]);
  await insertRows(db, TENANT, "stock_movements", [
    { uid: "m1", product_uid: "P1", batch_uid: "B1", qty_delta: 4, reason: "receipt", branch_uid: TENANT },
    { uid: "m2", product_uid: "P2", batch_uid: "B2", qty_delta: 9, reason: "receipt", branch_uid: TENANT },
  ]);
  await insertRows(db, TENANT, "invoices", [
    { uid: "a", invoice_number: "AB12-250101-0001", total: 11500, currency: "SAR", sold_at: SOLD, branch_uid: TENANT },
    { uid: "b", invoice_number: "AB12-250101-0002", total: 2300, currency: "SAR", sold_at: SOLD, branch_uid: TENANT },
  ]);
  await insertRows(db, TENANT, "invoice_items", [{ uid: "i", invoice_uid: "a", product_uid: "P1", product_name: "ماء", qty: 2, unit_price: 5750, total: 11500 }]);
  return db;
}

function assistant(db: StatementDriver, online: boolean, askCloud = vi.fn(async () => ({ textAr: "من السحابة", textEn: "from the cloud" }))) {
  const rights = staffRights(null);
  const reports = createReportsController({ db, tenantId: TENANT, tax: { ratePercent: 15, inclusive: true }, currency: "SAR", viewer: VIEWER, rights });
  const controller = createAssistantController({ db, tenantId: TENANT, branchUid: TENANT, reports, online: () => online, askCloud, now: () => NOW });
  return { controller, askCloud };
}

describe.skipIf(!(await replicaDoorsReady()))("the till's own assistant through the real doors", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await demoShop(replicas);
  });
  afterAll(() => replicas.close());

  it.each([
    ["كم مبيعات اليوم؟", { answer: { form: "sales", window: "today", sales: 13800, invoiceCount: 2 }, tab: "overview" }],
    ["sales today", { answer: { form: "sales", window: "today", sales: 13800, invoiceCount: 2 }, tab: "overview" }],
    ["مبيعات أمس", { answer: { form: "sales", window: "yesterday", sales: 0, invoiceCount: 0 }, tab: "overview" }],
    ["stock of 6281001000017", { answer: { form: "stock", products: [{ nameEn: "Water", qty: 4, minimum: 5 }] }, tab: "stock" }],
    ["مخزون أرز", { answer: { form: "stock", products: [{ nameEn: "Rice", qty: 9 }] }, tab: "stock" }],
    ["invoice AB12-250101-0001", { answer: { form: "invoice", invoice: { number: "AB12-250101-0001", total: 11500, status: "completed" } }, tab: null }],
    ["فاتورة رقم ab12-250101-0009", { answer: { form: "invoice", number: "AB12-250101-0009", invoice: null }, tab: null }],
    ["النواقص", { answer: { form: "belowMinimum", products: [{ nameEn: "Water", qty: 4 }] }, tab: "stock" }],
    ["ما الذي تنتهي صلاحيته؟", { answer: { form: "expiring", batches: [{ nameEn: "Rice", batchNumber: "L-2", expiryDate: "2024-05-20", qty: 9 }] }, tab: "stock" }],
    ["expiring batches", { answer: { form: "expiring", batches: [{ nameAr: "أرز", qty: 9 }] }, tab: "stock" }],
    ["best sellers this week", { answer: { form: "best", window: "week", products: [{ name: "ماء", qty: 2 }] }, tab: "products" }],
    ["what is the weather", { answer: { form: "unknown" }, tab: null }],
    ["ما رأيك في الطقس", { answer: { form: "unknown" }, tab: null }],
    ["x".repeat(100_000), { answer: { form: "unknown" }, tab: null }],
  ])("offline answers a question of %# from the shop database without asking the cloud", async (question, expected) => {
    const { controller, askCloud } = assistant(db, false);
    expect(await controller.ask(question, "ar")).toMatchObject({ source: "till", ...expected });
    expect(askCloud).not.toHaveBeenCalled();
  });

  it("asks the cloud when online, and answers itself when the cloud fails", async () => {
    const { controller, askCloud } = assistant(db, true);
    expect(await controller.ask(" كم مبيعات اليوم ", "ar")).toEqual({ source: "cloud", textAr: "من السحابة", textEn: "from the cloud" });
    expect(askCloud).toHaveBeenCalledWith("كم مبيعات اليوم", "ar");
    askCloud.mockRejectedValueOnce(new Error("offline"));
    expect(await controller.ask("sales today", "en")).toMatchObject({ source: "till", answer: { form: "sales", sales: 13800 } });
  });

  it("answers profit only with the right to see it", async () => {
    const rights = staffRights({ role: "manager", uid: "m" }, { tenantId: TENANT });
    const reports = createReportsController({ db, tenantId: TENANT, tax: { ratePercent: 15, inclusive: true }, currency: "SAR", viewer: VIEWER, rights });
    const controller = createAssistantController({ db, tenantId: TENANT, branchUid: TENANT, reports, online: () => false, askCloud: vi.fn(), now: () => NOW });
    expect(await controller.ask("ربح اليوم", "ar")).toMatchObject({ answer: { form: "denied", missing: "viewProfit" } });
  });
});
