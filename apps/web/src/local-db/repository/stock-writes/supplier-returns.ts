// Goods handed back to a supplier: the return with its items and the stock that leaves. The goods leave the
// batch the delivery put them in, as far as that batch still holds them at this branch; the rest leaves the
// stock without batch.
import { roundQuantity } from "../../../common/quantity";
import { multiplyMoney, type Currency } from "../../../common/money";
import type { StatementDriver } from "../../statement-driver";
import { batchBalancesMany } from "../batches";
import { resolveDeviceBranch } from "../branch";
import { placeholders } from "../sql";
import { WriteList } from "../write-list";
import { movementRow } from "./movement-row";
import { ReturnRefusedError } from "./purchasing-errors";
import { blankToNull, writeTools, type WriteContext } from "./write-context";

export interface ReturnableLine {
  receipt_item_uid: string;
  receipt_uid: string;
  product_uid: string;
  product_name: string;
  unit_uid: string | null;
  conversion_factor: number;
  qty_received: number;
  qty_returned: number;
  unit_cost: number;
  received_at: string;
  supplier_invoice_number: string | null;
  /** The batch the delivery put the goods in, or null. */
  batch_uid: string | null;
}

const RETURNABLE_SQL =
  `SELECT i."uid" AS "receipt_item_uid", r."uid" AS "receipt_uid", i."product_uid" AS "product_uid", ` +
  `COALESCE(p."name_ar", '') AS "product_name", i."unit_uid" AS "unit_uid", i."conversion_factor" AS "conversion_factor", ` +
  `i."qty_received" AS "qty_received", i."unit_cost" AS "unit_cost", r."received_at" AS "received_at", ` +
  `r."supplier_invoice_number" AS "supplier_invoice_number", ` +
  `(SELECT TOTAL(x."qty_returned") FROM "supplier_return_items" AS x WHERE x."tenant_id" = i."tenant_id" ` +
  `AND x."receipt_item_uid" = i."uid" AND x."deleted_at" IS NULL) AS "qty_returned", ` +
  `COALESCE((SELECT b."uid" FROM "product_batches" AS b WHERE b."tenant_id" = i."tenant_id" AND b."source_receipt_item_uid" = i."uid" ` +
  `AND b."deleted_at" IS NULL ORDER BY b."uid" LIMIT 1), (SELECT m."batch_uid" FROM "stock_movements" AS m ` +
  `WHERE m."tenant_id" = i."tenant_id" AND m."ref_type" = 'purchase_receipt' AND m."ref_uid" = r."uid" ` +
  `AND m."product_uid" = i."product_uid" AND m."batch_uid" IS NOT NULL ORDER BY m."uid" LIMIT 1)) AS "batch_uid" ` +
  `FROM "purchase_receipt_items" AS i JOIN "purchase_receipts" AS r ON r."tenant_id" = i."tenant_id" AND r."uid" = i."receipt_uid" ` +
  `LEFT JOIN "products" AS p ON p."tenant_id" = i."tenant_id" AND p."uid" = i."product_uid" ` +
  `WHERE i."tenant_id" = ? AND r."supplier_uid" = ? AND i."deleted_at" IS NULL AND r."deleted_at" IS NULL`;

/** The supplier's receipt lines that still have goods to hand back, newest delivery first. */
export async function listReturnableLines(driver: StatementDriver, tenantId: string, supplierUid: string): Promise<ReturnableLine[]> {
  const rows = await driver.all<ReturnableLine & Record<string, unknown>>(
    `${RETURNABLE_SQL} ORDER BY r."received_at" DESC, i."uid"`,
    [tenantId, supplierUid],
  );
  return rows.filter((row) => roundQuantity(row.qty_received - row.qty_returned) > 0);
}

export async function postSupplierReturn(
  driver: StatementDriver,
  context: WriteContext & { currency: Currency },
  request: { supplierUid: string; entries: readonly { receiptItemUid: string; qty: number }[]; reason?: string | null; notes?: string | null },
): Promise<{ returnUid: string; movements: number; total: number }> {
  if (request.entries.length === 0) throw new ReturnRefusedError("NOTHING_TO_RETURN");
  const { tenantId } = context;
  const { at, newId } = writeTools(context);
  const itemUids = request.entries.map((entry) => entry.receiptItemUid);
  return driver.transaction(async (tx) => {
    const [branch, rows] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      tx.all<ReturnableLine & Record<string, unknown>>(`${RETURNABLE_SQL} AND i."uid" IN (${placeholders(itemUids.length)})`, [
        tenantId,
        request.supplierUid,
        ...itemUids,
      ]),
    ]);
    const byUid = new Map(rows.map((row) => [row.receipt_item_uid, row]));
    const seen = new Set<string>();
    const lines = request.entries.map((entry) => {
      const item = byUid.get(entry.receiptItemUid);
      if (!item) throw new ReturnRefusedError("UNKNOWN_LINE", entry.receiptItemUid);
      if (seen.has(item.receipt_item_uid)) throw new ReturnRefusedError("DUPLICATE_LINE", item.receipt_item_uid);
      seen.add(item.receipt_item_uid);
      const qty = Number.isFinite(entry.qty) ? roundQuantity(entry.qty) : 0;
      if (!(qty > 0)) throw new ReturnRefusedError("NOT_POSITIVE_QTY", item.receipt_item_uid);
      const left = Math.max(0, roundQuantity(item.qty_received - item.qty_returned));
      if (qty > left) throw new ReturnRefusedError("OVER_RETURN", item.receipt_item_uid, left);
      if (!Number.isSafeInteger(item.unit_cost) || item.unit_cost < 0) throw new ReturnRefusedError("INVALID_COST", item.receipt_item_uid);
      const factor = item.conversion_factor > 0 ? item.conversion_factor : 1;
      return { item, qty, factor, total: multiplyMoney({ amount: item.unit_cost, currency: context.currency }, qty).amount };
    });

    const balances = await batchBalancesMany(tx, tenantId, branch, [...new Set(lines.map((l) => l.item.product_uid))]);
    const batchLeft = new Map([...balances.values()].flat().map((b) => [b.uid, b.qty]));
    const receipts = new Set(lines.map((l) => l.item.receipt_uid));
    const returnUid = newId();
    const total = lines.reduce((sum, l) => sum + l.total, 0);
    const writes = new WriteList(newId, at);
    writes.insert("supplier_returns", {
      uid: returnUid,
      tenant_id: tenantId,
      supplier_uid: request.supplierUid,
      receipt_uid: receipts.size === 1 ? [...receipts][0]! : null,
      returned_at: at,
      returned_by_staff_uid: context.staffUid ?? null,
      reason: blankToNull(request.reason),
      notes: blankToNull(request.notes),
      total,
      created_at: at,
      updated_at: at,
      branch_uid: branch,
    });
    let movements = 0;
    const movement = (line: (typeof lines)[number], qtyDelta: number, batchUid: string | null) => {
      movements += 1;
      writes.insert(
        "stock_movements",
        movementRow(context, at, branch, newId(), {
          productUid: line.item.product_uid,
          unitUid: line.item.unit_uid,
          qtyDelta,
          reason: "supplier_return",
          refType: "supplier_return",
          refUid: returnUid,
          batchUid,
        }),
      );
    };
    for (const line of lines) {
      writes.insert("supplier_return_items", {
        uid: newId(),
        tenant_id: tenantId,
        return_uid: returnUid,
        receipt_item_uid: line.item.receipt_item_uid,
        product_uid: line.item.product_uid,
        unit_uid: line.item.unit_uid,
        conversion_factor: line.factor,
        qty_returned: line.qty,
        unit_cost: line.item.unit_cost,
        total: line.total,
        created_at: at,
        updated_at: at,
      });
      const baseQty = roundQuantity(line.qty * line.factor);
      const batch = line.item.batch_uid;
      const fromBatch = batch === null ? 0 : Math.min(baseQty, Math.max(0, batchLeft.get(batch) ?? 0));
      if (fromBatch > 0) {
        movement(line, -fromBatch, batch);
        batchLeft.set(batch!, roundQuantity(batchLeft.get(batch!)! - fromBatch));
      }
      const rest = roundQuantity(baseQty - fromBatch);
      if (rest > 0) movement(line, -rest, null);
    }
    await writes.send(tx);
    return { returnUid, movements, total };
  });
}
