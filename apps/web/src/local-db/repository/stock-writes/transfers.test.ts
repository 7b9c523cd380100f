import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import type { Row, StatementDriver } from "../../statement-driver";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, seedProduct, SHOP } from "../../testing/stock-fixture";
import { expectAtomicWrite, expectNewestEventsCarryRows } from "../../testing/store-fixture";
import { batchBalancesMany } from "../batches";
import { ledgerStockMany } from "../stock";
import { listTransfers } from "./transfer-reads";
import { dispatchTransfer, receiveTransfer, type DispatchRequest } from "./transfers";

const NORTH = "branch-north";
const TABLES = ["stock_transfers", "stock_transfer_items", "stock_transfer_receipts", "stock_transfer_receipt_items", "stock_movements"];
const atNorth = context({ deviceId: "till-north" });

describe.skipIf(!(await replicaDoorsReady()))("transfers between branches through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  /** The main branch with "till-1" and a northern branch with "till-north"; p1 has 20 at main, 8 of them in two batches. */
  async function twoBranches(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "branches", [
      { uid: SHOP, name_ar: "الرئيسي", code: "MAIN" },
      { uid: NORTH, name_ar: "الشمال", code: "N" },
    ]);
    await insertRows(db, SHOP, "device_branches", [
      { uid: "db-1", bound_device_uid: "till-1", branch_uid: SHOP },
      { uid: "db-2", bound_device_uid: "till-north", branch_uid: NORTH },
    ]);
    await seedProduct(db, { onHand: 12 });
    await insertRows(db, SHOP, "product_batches", [
      { uid: "b-late", product_uid: "p1", batch_number: "L", expiry_date: "2099-01-01", received_at: "2024-01-01T00:00:00.000Z" },
      { uid: "b-soon", product_uid: "p1", batch_number: "S", expiry_date: "2098-01-01", received_at: "2024-01-01T00:00:00.000Z" },
    ]);
    await insertRows(db, SHOP, "stock_movements", [
      { uid: "in-late", product_uid: "p1", qty_delta: 4, reason: "purchase", batch_uid: "b-late", branch_uid: SHOP },
      { uid: "in-soon", product_uid: "p1", qty_delta: 4, reason: "purchase", batch_uid: "b-soon", branch_uid: SHOP },
    ]);
    return db;
  }

  const stockAt = async (db: StatementDriver, branch: string) => (await ledgerStockMany(db, SHOP, branch, ["p1"])).get("p1") ?? 0;
  const batchesAt = async (db: StatementDriver, branch: string) =>
    Object.fromEntries(((await batchBalancesMany(db, SHOP, branch, ["p1"])).get("p1") ?? []).map((b) => [b.batchNumber, b.qty]));
  const send = (lines: DispatchRequest["lines"]) => ({ toBranchUid: NORTH, lines, notes: " cold room " });

  it("sends first expiring first, a box counted in pieces, and the north receives the same batches", async () => {
    const db = await twoBranches();
    const { transferUid, transferNumber } = await dispatchTransfer(db, context(), send([{ productUid: "p1", unitUid: "p1-box", qty: 0.5 }, { productUid: "p1", qty: 1 }]));
    expect(transferNumber).toBe(`TRF-${transferUid.slice(-8)}`);
    const items = await db.all(`SELECT "batch_uid", "qty_base", "conversion_factor", "unit_cost" FROM "stock_transfer_items" ORDER BY "uid"`);
    expect(items).toEqual([
      { batch_uid: "b-soon", qty_base: 4, conversion_factor: 12, unit_cost: 500 },
      { batch_uid: "b-late", qty_base: 2, conversion_factor: 12, unit_cost: 500 },
      { batch_uid: "b-late", qty_base: 1, conversion_factor: 1, unit_cost: 500 },
    ]);
    const out = await db.all(`SELECT "qty_delta", "reason", "ref_type", "ref_uid", "branch_uid", "staff_uid" FROM "stock_movements" WHERE "reason" = 'transfer_out'`);
    expect(out.map((m) => m.qty_delta)).toEqual([-4, -2, -1]);
    expect(out.every((m) => m.ref_type === "transfer" && m.ref_uid === transferUid && m.branch_uid === SHOP && m.staff_uid === "staff-1")).toBe(true);
    expect(await stockAt(db, SHOP)).toBe(13);

    const { receiptUid } = await receiveTransfer(db, atNorth, transferUid);
    expect(await stockAt(db, NORTH)).toBe(7);
    expect(await batchesAt(db, NORTH)).toEqual({ S: 4, L: 3 });
    const moved = await db.all<Row>(`SELECT * FROM "stock_movements" WHERE "reason" = 'transfer_in'`);
    expect(moved.every((m) => m.ref_type === "transfer_receipt" && m.ref_uid === receiptUid && m.transfer_receipt_uid === receiptUid && m.branch_uid === NORTH)).toBe(true);
    expect(await expectNewestEventsCarryRows(db, TABLES)).toBe(1 + 3 + 3 + 1 + 3 + 3);

    const [north] = (await listTransfers(db, SHOP, NORTH)).transfers;
    expect(north).toMatchObject({ transferNumber, otherBranch: { nameAr: "الرئيسي", nameEn: null }, itemCount: 1, qtyBase: 7, incoming: true });
    expect(north!.receivedAt).not.toBeNull();
    expect((await listTransfers(db, SHOP, SHOP)).transfers[0]).toMatchObject({ incoming: false, otherBranch: { nameAr: "الشمال" } });
  });

  it.each<[string, DispatchRequest, string]>([
    ["no lines", send([]), "no_lines"],
    ["a quantity that rounds to 0", send([{ productUid: "p1", qty: 0.0004 }]), "invalid_qty"],
    ["a quantity that is no number", send([{ productUid: "p1", qty: Number.NaN }]), "invalid_qty"],
    ["an unknown product", send([{ productUid: "ghost", qty: 1 }]), "unknown_product"],
    ["another product's unit", send([{ productUid: "p1", unitUid: "p2-box", qty: 1 }]), "unknown_unit"],
    ["its own branch", { ...send([{ productUid: "p1", qty: 1 }]), toBranchUid: SHOP }, "same_branch"],
    ["a branch that is not live", { ...send([{ productUid: "p1", qty: 1 }]), toBranchUid: "branch-gone" }, "unknown_branch"],
    // 20 pieces on hand.
    ["more than is on hand", send([{ productUid: "p1", qty: 20.001 }]), "exceeds_stock"],
    ["two lines of one product more than on hand together", send([{ productUid: "p1", unitUid: "p1-box", qty: 1 }, { productUid: "p1", qty: 9 }]), "exceeds_stock"],
    ["a product with nothing on hand", send([{ productUid: "p2", qty: 1 }]), "exceeds_stock"],
  ])("refuses sending %s and writes nothing", async (_, request, code) => {
    const db = await twoBranches();
    await seedProduct(db, { uid: "p2" });
    await insertRows(db, SHOP, "branches", [{ uid: "branch-gone", name_ar: "مغلق", code: "X", deleted_at: "2024-01-01T00:00:00.000Z" }]);
    const before = await db.all(`SELECT COUNT(*) AS "n" FROM "outbox"`);
    await expect(dispatchTransfer(db, context(), request)).rejects.toMatchObject({ code });
    expect(await db.all(`SELECT COUNT(*) AS "n" FROM "outbox"`)).toEqual(before);
    expect(await db.all(`SELECT * FROM "stock_transfers"`)).toEqual([]);
  });

  it("refuses a receipt at another branch, a second receipt, and a transfer whose item lost its quantity", async () => {
    const db = await twoBranches();
    const { transferUid } = await dispatchTransfer(db, context(), send([{ productUid: "p1", qty: 2 }]));
    await expect(receiveTransfer(db, context(), transferUid)).rejects.toMatchObject({ code: "not_for_this_branch" });
    await expect(receiveTransfer(db, atNorth, "nope")).rejects.toMatchObject({ code: "unknown_transfer" });
    await receiveTransfer(db, atNorth, transferUid);
    await expect(receiveTransfer(db, atNorth, transferUid)).rejects.toMatchObject({ code: "already_received" });

    // A synced item whose quantity is no number is refused whole, not received as nothing.
    const second = await dispatchTransfer(db, context(), send([{ productUid: "p1", qty: 1 }]));
    await db.run(`UPDATE "stock_transfer_items" SET "qty_base" = 'lots' WHERE "transfer_uid" = ?`, [second.transferUid]);
    const rows = await db.all(`SELECT COUNT(*) AS "n" FROM "stock_transfer_receipts"`);
    await expect(receiveTransfer(db, atNorth, second.transferUid)).rejects.toMatchObject({ code: "invalid_qty" });
    expect(await db.all(`SELECT COUNT(*) AS "n" FROM "stock_transfer_receipts"`)).toEqual(rows);
  });

  it("lists a synced transfer whose number is a blob as nothing rather than half", async () => {
    const db = await twoBranches();
    await insertRows(db, SHOP, "stock_transfers", [
      { uid: "t-bad", transfer_number: new Uint8Array([1, 2]), branch_uid: SHOP, to_branch_uid: NORTH, currency: "SAR" },
      { uid: "t-good", transfer_number: "TRF-GOOD0001", branch_uid: SHOP, to_branch_uid: NORTH, currency: "SAR" },
    ]);
    expect((await listTransfers(db, SHOP, NORTH)).transfers.map((t) => t.transferNumber)).toEqual(["TRF-GOOD0001"]);
  });

  it("says how many transfers a branch has beyond the page read", async () => {
    const db = await twoBranches();
    const at = (day: number) => `2024-05-0${day}T10:00:00.000Z`;
    await insertRows(db, SHOP, "stock_transfers", [
      { uid: "t-1", transfer_number: "TRF-1", branch_uid: SHOP, to_branch_uid: NORTH, currency: "SAR", dispatched_at: at(1) },
      { uid: "t-2", transfer_number: "TRF-2", branch_uid: SHOP, to_branch_uid: NORTH, currency: "SAR", dispatched_at: at(2) },
      { uid: "t-3", transfer_number: "TRF-3", branch_uid: NORTH, to_branch_uid: SHOP, currency: "SAR", dispatched_at: at(3) },
    ]);
    const main = await listTransfers(db, SHOP, SHOP, 2);
    expect(main.total).toBe(3);
    expect(main.transfers.map((t) => [t.transferNumber, t.incoming])).toEqual([["TRF-3", true], ["TRF-2", false]]);
    const north = await listTransfers(db, SHOP, NORTH);
    expect(north.transfers.map((t) => [t.transferNumber, t.fromBranchUid, t.otherBranch.nameAr])).toEqual([
      ["TRF-3", NORTH, "الرئيسي"],
      ["TRF-2", SHOP, "الرئيسي"],
      ["TRF-1", SHOP, "الرئيسي"],
    ]);
    expect((await listTransfers(db, SHOP, "branch-south")).total).toBe(0);
  });

  it("leaves no row and no event when any statement of a dispatch or a receipt fails", async () => {
    await expectAtomicWrite(replicas, twoBranches, TABLES, (db) => dispatchTransfer(db, context(), send([{ productUid: "p1", qty: 9 }])));
    const sent = async () => {
      const db = await twoBranches();
      await insertRows(db, SHOP, "stock_transfers", [{ uid: "t-1", transfer_number: "TRF-1", branch_uid: SHOP, to_branch_uid: NORTH, currency: "SAR" }]);
      await insertRows(db, SHOP, "stock_transfer_items", [{ uid: "ti-1", transfer_uid: "t-1", product_uid: "p1", qty_base: 5 }]);
      return db;
    };
    await expectAtomicWrite(replicas, sent, TABLES, (db) => receiveTransfer(db, atNorth, "t-1"));
  });
});
