// Stock sent from this branch to another and received there. A dispatch takes the goods out of this branch's
// batches, first expiring first; the receipt at the destination puts the same quantities, in the same batches,
// into its own. Each is one transaction writing its rows and movements with their outbox events.
import { localDate } from "../../../common/local-date";
import { roundQuantity } from "../../../common/quantity";
import type { StatementDriver } from "../../statement-driver";
import { batchBalancesMany } from "../batches";
import { resolveDeviceBranch } from "../branch";
import { ledgerStockMany } from "../stock";
import { drawFirstExpiring, shelfOf } from "../fefo";
import { WriteList } from "../write-list";
import { movementRow } from "./movement-row";
import { TransferRefusedError } from "./transfer-errors";
import { blankToNull, uidTail, writeTools, type WriteContext } from "./write-context";

export interface TransferLine {
  readonly productUid: string;
  /** The unit counted in; the product's base unit when null. */
  readonly unitUid?: string | null;
  /** In the unit counted. */
  readonly qty: number;
}

export interface DispatchRequest {
  readonly toBranchUid: string;
  readonly lines: readonly TransferLine[];
  readonly notes?: string | null;
}

const LIVE_BRANCH =
  `SELECT "uid" FROM "branches" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL AND "status" IS NOT 'archived'`;

async function readLine(tx: StatementDriver, tenantId: string, line: TransferLine) {
  const product = await tx.get<{ uid: string; kind: string; cost_price: number }>(
    `SELECT "uid", "kind", "cost_price" FROM "products" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, line.productUid],
  );
  if (!product || product.kind === "composite") throw new TransferRefusedError("unknown_product");
  if (!line.unitUid) return { product, unitUid: null, factor: 1 };
  const unit = await tx.get<{ conversion_factor: number }>(
    `SELECT "conversion_factor" FROM "product_units" WHERE "tenant_id" = ? AND "uid" = ? AND "product_uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, line.unitUid, product.uid],
  );
  const factor = Number(unit?.conversion_factor);
  if (!unit || !(factor > 0)) throw new TransferRefusedError("unknown_unit");
  return { product, unitUid: line.unitUid, factor };
}

/** Sends the lines, at most what is on hand, to another live branch: the transfer "TRF-" and its uid's last 8 characters. */
export async function dispatchTransfer(
  driver: StatementDriver,
  context: WriteContext,
  request: DispatchRequest,
): Promise<{ transferUid: string; transferNumber: string }> {
  if (!context.currency) throw new Error("a transfer records the shop's currency");
  const lines = request.lines.map((line) => ({ ...line, qty: Number.isFinite(line.qty) ? roundQuantity(line.qty) : 0 }));
  if (lines.length === 0) throw new TransferRefusedError("no_lines");
  if (lines.some((line) => !(line.qty > 0))) throw new TransferRefusedError("invalid_qty");
  const { now, at, newId } = writeTools(context);
  const { tenantId } = context;
  return driver.transaction(async (tx) => {
    const branch = await resolveDeviceBranch(tx, tenantId, context.deviceId);
    if (request.toBranchUid === branch) throw new TransferRefusedError("same_branch");
    if (!(await tx.get(LIVE_BRANCH, [tenantId, request.toBranchUid]))) throw new TransferRefusedError("unknown_branch");
    const read = [];
    for (const line of lines) read.push({ line, ...(await readLine(tx, tenantId, line)) });
    // Goods leave only when the shelf holds them: more than is on hand would send stock that is not there.
    const onHand = await ledgerStockMany(tx, tenantId, branch, [...new Set(read.map((r) => r.product.uid))]);
    const wanted = new Map<string, number>();
    for (const { line, product, factor } of read) wanted.set(product.uid, roundQuantity((wanted.get(product.uid) ?? 0) + line.qty * factor));
    if ([...wanted].some(([uid, qty]) => qty > (onHand.get(uid) ?? 0))) throw new TransferRefusedError("exceeds_stock");
    const balances = await batchBalancesMany(tx, tenantId, branch, read.map((r) => r.product.uid));
    const shelves = new Map([...balances].map(([product, batches]) => [product, shelfOf(batches)]));
    const transferUid = newId();
    const transferNumber = `TRF-${uidTail(transferUid)}`;
    const writes = new WriteList(newId, at);
    writes.insert("stock_transfers", {
      uid: transferUid,
      tenant_id: tenantId,
      transfer_number: transferNumber,
      branch_uid: branch,
      to_branch_uid: request.toBranchUid,
      currency: context.currency!,
      device_uid: context.deviceId,
      staff_uid: context.staffUid ?? null,
      notes: blankToNull(request.notes),
      dispatched_at: at,
      created_at: at,
    });
    for (const { line, product, unitUid, factor } of read) {
      const draw = drawFirstExpiring(shelves.get(product.uid) ?? [], roundQuantity(line.qty * factor), localDate(now), false);
      for (const slice of draw.slices) {
        writes.insert("stock_transfer_items", {
          uid: newId(),
          tenant_id: tenantId,
          transfer_uid: transferUid,
          product_uid: product.uid,
          unit_uid: unitUid,
          batch_uid: slice.batchUid,
          qty_base: slice.qty,
          conversion_factor: factor,
          unit_cost: product.cost_price,
          created_at: at,
        });
        writes.insert(
          "stock_movements",
          movementRow(context, at, branch, newId(), {
            productUid: product.uid,
            unitUid,
            qtyDelta: -slice.qty,
            reason: "transfer_out",
            refType: "transfer",
            refUid: transferUid,
            batchUid: slice.batchUid,
          }),
        );
      }
    }
    await writes.send(tx);
    return { transferUid, transferNumber };
  });
}

/** Receives a transfer sent to this branch, whole; a transfer this till already holds a receipt of is refused. */
export async function receiveTransfer(
  driver: StatementDriver,
  context: WriteContext,
  transferUid: string,
  notes?: string | null,
): Promise<{ receiptUid: string }> {
  const { at, newId } = writeTools(context);
  const { tenantId } = context;
  return driver.transaction(async (tx) => {
    const branch = await resolveDeviceBranch(tx, tenantId, context.deviceId);
    const transfer = await tx.get<{ to_branch_uid: string }>(
      `SELECT "to_branch_uid" FROM "stock_transfers" WHERE "tenant_id" = ? AND "uid" = ?`,
      [tenantId, transferUid],
    );
    if (!transfer) throw new TransferRefusedError("unknown_transfer");
    if (transfer.to_branch_uid !== branch) throw new TransferRefusedError("not_for_this_branch");
    const received = await tx.get(`SELECT 1 AS "found" FROM "stock_transfer_receipts" WHERE "tenant_id" = ? AND "transfer_uid" = ?`, [
      tenantId,
      transferUid,
    ]);
    if (received) throw new TransferRefusedError("already_received");
    const items = await tx.all<{ uid: string; product_uid: string; unit_uid: string | null; batch_uid: string | null; qty_base: number }>(
      `SELECT "uid", "product_uid", "unit_uid", "batch_uid", "qty_base" FROM "stock_transfer_items" ` +
        `WHERE "tenant_id" = ? AND "transfer_uid" = ? ORDER BY "created_at", "uid"`,
      [tenantId, transferUid],
    );
    if (items.length === 0) throw new TransferRefusedError("no_lines");
    const receiptUid = newId();
    const writes = new WriteList(newId, at);
    writes.insert("stock_transfer_receipts", {
      uid: receiptUid,
      tenant_id: tenantId,
      transfer_uid: transferUid,
      branch_uid: branch,
      device_uid: context.deviceId,
      staff_uid: context.staffUid ?? null,
      notes: blankToNull(notes),
      received_at: at,
      created_at: at,
    });
    for (const item of items) {
      const qty = Number(item.qty_base);
      if (!(Number.isFinite(qty) && qty > 0)) throw new TransferRefusedError("invalid_qty");
      writes.insert("stock_transfer_receipt_items", {
        uid: newId(),
        tenant_id: tenantId,
        receipt_uid: receiptUid,
        transfer_uid: transferUid,
        transfer_item_uid: item.uid,
        qty_received_base: qty,
        created_at: at,
      });
      writes.insert("stock_movements", {
        ...movementRow(context, at, branch, newId(), {
          productUid: item.product_uid,
          unitUid: item.unit_uid,
          qtyDelta: qty,
          reason: "transfer_in",
          refType: "transfer_receipt",
          refUid: receiptUid,
          batchUid: item.batch_uid,
        }),
        transfer_receipt_uid: receiptUid,
      });
    }
    await writes.send(tx);
    return { receiptUid };
  });
}
