// Posting a return against a sale, in one transaction: the return and its items, a store credit when the
// refund goes on the customer's account, stock laid back onto the batches the sale drew from, and the
// invoice's new status, each row with its outbox event.
import { newUlid } from "../../common/ulid";
import { resolveDeviceBranch } from "../../local-db/repository/branch";
import type { PostingContext } from "../../local-db/repository/record-sale";
import { nextReturnNumber } from "../../local-db/repository/sale-numbers";
import { finite, readProductKinds, textOrNull } from "../../local-db/repository/sale-reads";
import { placeholders, selectColumns } from "../../local-db/repository/sql";
import { WriteList, type RowValues } from "../../local-db/repository/write-list";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import { money, netOfInclusive, scaledRound, type Currency } from "../../common/money";
import { roundQuantity as roundQty } from "../../common/quantity";
import type { TaxRule } from "../totals";
import { ReturnPostError, type ReturnLineCode } from "./return-errors";
import { lineRefund, payableShares, statusAfter, takesReturns } from "./return-shares";
import { DrawnBatches, type Slice } from "./restock";

export const REFUND_METHODS = ["cash", "card", "credit"] as const;
export const RETURN_REASONS = ["defective", "wrong_item", "not_as_described", "damaged", "customer_changed_mind", "other"] as const;

export interface ReturnLine {
  readonly invoiceItemUid: string;
  readonly qty: number;
  readonly restock: boolean;
}

export interface ReturnRequest {
  readonly invoiceUid: string;
  readonly lines: readonly ReturnLine[];
  readonly reason: string;
  readonly refundMethod: string;
  readonly staffUid?: string | null;
  readonly shiftUid?: string | null;
  /** The shop's tax rule in force at a sale's moment, for the tax inside a refund of an invoice that carries none in its header. */
  readonly taxAt: (soldAt: string) => TaxRule;
}

export interface ReturnResult {
  readonly returnUid: string;
  readonly returnNumber: string;
  readonly total: number;
  readonly refundedTax: number;
  readonly invoiceStatus: string;
  readonly restocked: readonly { productUid: string; qty: number }[];
}

export type ReturnContext = PostingContext;

interface Item {
  readonly uid: string;
  readonly productUid: string | null;
  readonly unitUid: string | null;
  readonly factor: number;
  readonly sold: number;
  readonly total: number;
}

interface Movement {
  readonly productUid: string;
  readonly batchUid: string | null;
  readonly notes: string | null;
  readonly qty: number;
}

const num = (row: Row, column: string): number => finite(row, column, `row ${String(row.uid)}`);

async function readItems(tx: StatementDriver, tenantId: string, invoiceUid: string): Promise<Item[]> {
  const rows = await tx.all(
    `SELECT i."uid" AS "uid", i."product_uid" AS "product_uid", i."unit_uid" AS "unit_uid", i."qty" AS "qty", ` +
      `i."total" AS "total", COALESCE(i."conversion_factor", u."conversion_factor", 1) AS "factor" ` +
      `FROM "invoice_items" AS i LEFT JOIN "product_units" AS u ON u."tenant_id" = i."tenant_id" AND u."uid" = i."unit_uid" ` +
      `WHERE i."tenant_id" = ? AND i."invoice_uid" = ? AND i."deleted_at" IS NULL ORDER BY i."created_at", i."uid"`,
    [tenantId, invoiceUid],
  );
  return rows.map((row) => {
    const factor = num(row, "factor");
    return {
      uid: String(row.uid),
      productUid: textOrNull(row, "product_uid"),
      unitUid: textOrNull(row, "unit_uid"),
      factor: factor > 0 ? factor : 1,
      sold: roundQty(num(row, "qty")),
      total: num(row, "total"),
    };
  });
}

/** The sale's own movements (sign turned: what left the shelf) and those of the invoice's earlier returns. */
async function readMovements(tx: StatementDriver, tenantId: string, invoiceUid: string): Promise<{ drawn: Movement[]; givenBack: Movement[] }> {
  const rows = await tx.all(
    `SELECT "ref_type", "product_uid", "batch_uid", "notes", "qty_delta" FROM "stock_movements" WHERE "tenant_id" = ? AND (` +
      `("ref_type" = 'invoice' AND "ref_uid" = ?) OR ("ref_type" = 'return' AND "ref_uid" IN ` +
      `(SELECT "uid" FROM "returns" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL))) ORDER BY "uid"`,
    [tenantId, invoiceUid, tenantId, invoiceUid],
  );
  const drawn: Movement[] = [];
  const givenBack: Movement[] = [];
  for (const row of rows) {
    const qty = num(row, "qty_delta");
    const movement = { productUid: String(row.product_uid), batchUid: textOrNull(row, "batch_uid"), notes: textOrNull(row, "notes"), qty: Math.abs(qty) };
    if (row.ref_type === "invoice" && qty < 0) drawn.push(movement);
    else if (row.ref_type === "return" && qty > 0) givenBack.push(movement);
  }
  return { drawn, givenBack };
}

export async function postReturn(db: StatementDriver, context: ReturnContext, request: ReturnRequest): Promise<ReturnResult> {
  const { tenantId, deviceId } = context;
  const newId = context.newId ?? (() => newUlid());
  if (!(REFUND_METHODS as readonly string[]).includes(request.refundMethod)) throw new ReturnPostError("REFUND_METHOD_INVALID");
  if (!(RETURN_REASONS as readonly string[]).includes(request.reason)) throw new ReturnPostError("REASON_INVALID");
  if (request.lines.length === 0) throw new ReturnPostError("NOTHING_SELECTED");
  const now = (context.now ?? (() => new Date()))();
  const at = now.toISOString();

  return db.transaction(async (tx) => {
    const invoice = await tx.get(
      `SELECT ${selectColumns("invoices")} FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
      [tenantId, request.invoiceUid],
    );
    if (!invoice) throw new ReturnPostError("INVOICE_NOT_FOUND");
    if (!takesReturns(invoice.status)) throw new ReturnPostError("INVOICE_NOT_COMPLETED");
    const customerUid = textOrNull(invoice, "customer_uid");
    if (request.refundMethod === "credit" && !customerUid) throw new ReturnPostError("CREDIT_REQUIRES_CUSTOMER");
    const invoiceTotal = num(invoice, "total");
    const currency = String(invoice.currency) as Currency;

    const items = await readItems(tx, tenantId, request.invoiceUid);
    const returnedRows = await tx.all(
      `SELECT ri."invoice_item_uid" AS "item", TOTAL(ri."qty") AS "qty" FROM "return_items" AS ri ` +
        `JOIN "returns" AS r ON r."tenant_id" = ri."tenant_id" AND r."uid" = ri."return_uid" ` +
        `WHERE r."tenant_id" = ? AND r."invoice_uid" = ? AND r."deleted_at" IS NULL AND ri."deleted_at" IS NULL ` +
        `GROUP BY ri."invoice_item_uid"`,
      [tenantId, request.invoiceUid],
    );
    const returned = new Map(returnedRows.map((row) => [String(row.item), roundQty(num(row, "qty"))]));
    const payables = payableShares(invoiceTotal, items.map((item) => item.total));

    const refusals: { invoiceItemUid: string; code: ReturnLineCode }[] = [];
    const accepted: { item: Item; qty: number; restock: boolean; amount: number }[] = [];
    for (const line of request.lines) {
      const index = items.findIndex((item) => item.uid === line.invoiceItemUid);
      const item = items[index];
      const qty = Number.isFinite(line.qty) ? roundQty(line.qty) : 0;
      const before = returned.get(line.invoiceItemUid) ?? 0;
      const code: ReturnLineCode | null = !item
        ? "NOT_ON_INVOICE"
        : qty <= 0
          ? "NOT_POSITIVE"
          : qty > item.sold
            ? "EXCEEDS_SOLD"
            : roundQty(before + qty) > item.sold
              ? "EXCEEDS_REMAINING"
              : null;
      if (code !== null || !item) {
        refusals.push({ invoiceItemUid: line.invoiceItemUid, code: code ?? "NOT_ON_INVOICE" });
        continue;
      }
      accepted.push({ item, qty, restock: line.restock, amount: lineRefund(payables[index]!, item.sold, before, qty) });
      returned.set(item.uid, roundQty(before + qty));
    }
    if (refusals.length > 0) throw new ReturnPostError("QTY_INVALID", refusals);
    const total = accepted.reduce((sum, line) => sum + line.amount, 0);

    const branch = await resolveDeviceBranch(tx, tenantId, deviceId);
    const returnNumber = await nextReturnNumber(tx, tenantId, deviceId, now);
    const restocking = accepted.some((line) => line.restock && line.item.productUid !== null);
    const movements = restocking ? await readMovements(tx, tenantId, request.invoiceUid) : { drawn: [], givenBack: [] };
    const kinds = await readProductKinds(tx, tenantId, [...new Set(accepted.flatMap((l) => (l.item.productUid ? [l.item.productUid] : [])))]);
    const deferred = await tx.get(
      `SELECT 1 AS "found" FROM "invoice_payments" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "method" = 'deferred' ` +
        `AND "amount" > 0 AND "deleted_at" IS NULL LIMIT 1`,
      [tenantId, request.invoiceUid],
    );

    const returnUid = newId();
    const staffUid = request.staffUid ?? null;
    const writes = new WriteList(newId, at);
    writes.insert("returns", {
      uid: returnUid,
      tenant_id: tenantId,
      invoice_uid: request.invoiceUid,
      return_number: returnNumber,
      reason: request.reason,
      refund_method: request.refundMethod,
      total,
      currency,
      staff_uid: staffUid,
      shift_uid: request.shiftUid ?? null,
      branch_uid: branch,
      created_at: at,
      updated_at: at,
      deleted_at: null,
    });
    // A sale paid partly on account is settled against the account itself, not with new credit.
    if (request.refundMethod === "credit" && !deferred && customerUid && total > 0) {
      writes.insert("stored_value_ledger", {
        uid: newId(),
        tenant_id: tenantId,
        holder_kind: "customer",
        holder_uid: customerUid,
        amount_delta: total,
        currency,
        reason: "refund_credit",
        invoice_uid: request.invoiceUid,
        return_uid: returnUid,
        staff_uid: staffUid,
        device_uid: deviceId,
        created_at: at,
      });
    }
    for (const line of accepted) {
      writes.insert("return_items", {
        uid: newId(),
        tenant_id: tenantId,
        return_uid: returnUid,
        invoice_item_uid: line.item.uid,
        product_uid: line.item.productUid,
        qty: line.qty,
        amount: line.amount,
        restock: line.restock ? 1 : 0,
        created_at: at,
        updated_at: at,
        deleted_at: null,
      });
    }

    // Stock comes back per product (or per component of a composite, marked by its recipe note).
    const shelves = new Map<string, DrawnBatches>();
    const stillOut = new Map<string, number>();
    const keyOf = (productUid: string, notes: string | null) => `${productUid}\u0000${notes ?? ""}`;
    const slicesOf = (list: Movement[], productUid: string, notes: string | null): Slice[] =>
      list.filter((m) => m.productUid === productUid && m.notes === notes);
    const shelf = (productUid: string, notes: string | null) => {
      const key = keyOf(productUid, notes);
      let found = shelves.get(key);
      if (!found) {
        found = new DrawnBatches(slicesOf(movements.drawn, productUid, notes), slicesOf(movements.givenBack, productUid, notes));
        shelves.set(key, found);
      }
      return found;
    };
    const restocked = new Map<string, number>();
    const giveBack = (productUid: string, unitUid: string | null, qty: number, notes: string | null) => {
      for (const slice of shelf(productUid, notes).layBack(qty)) {
        writes.insert("stock_movements", {
          uid: newId(),
          tenant_id: tenantId,
          product_uid: productUid,
          unit_uid: unitUid,
          qty_delta: slice.qty,
          reason: "return",
          ref_type: "return",
          ref_uid: returnUid,
          device_uid: deviceId,
          staff_uid: staffUid,
          notes,
          batch_uid: slice.batchUid,
          created_at: at,
          branch_uid: branch,
        });
      }
      restocked.set(productUid, roundQty((restocked.get(productUid) ?? 0) + qty));
    };
    for (const line of accepted) {
      const productUid = line.item.productUid;
      if (!line.restock || productUid === null) continue;
      const base = roundQty(line.qty * line.item.factor);
      if (kinds.get(productUid) !== "composite") {
        giveBack(productUid, line.item.unitUid, base, null);
        continue;
      }
      const notes = `recipe:${productUid}`;
      const soldBase = items.filter((i) => i.productUid === productUid).reduce((sum, i) => sum + i.sold * i.factor, 0);
      const components = [...new Set(movements.drawn.filter((m) => m.notes === notes).map((m) => m.productUid))];
      for (const component of components) {
        const key = keyOf(component, notes);
        const consumed = slicesOf(movements.drawn, component, notes).reduce((sum, m) => sum + m.qty, 0);
        const out = stillOut.get(key) ?? roundQty(consumed - slicesOf(movements.givenBack, component, notes).reduce((sum, m) => sum + m.qty, 0));
        const give = Math.min(roundQty((consumed * base) / soldBase), out);
        if (give <= 0) continue;
        stillOut.set(key, roundQty(out - give));
        giveBack(component, null, give, notes);
      }
    }

    const invoiceStatus = statusAfter(
      items.map((item) => ({ sold: item.sold, returned: returned.get(item.uid) ?? 0 })),
      String(invoice.status),
    );
    if (invoiceStatus !== invoice.status) {
      const set = { status: invoiceStatus, updated_at: at };
      writes.update("invoices", tenantId, request.invoiceUid, set, { ...(invoice as RowValues), ...set });
    }
    await writes.send(tx);

    const headerTax = num(invoice, "tax_amount");
    const then = request.taxAt(String(invoice.sold_at));
    const refundedTax =
      headerTax > 0 && invoiceTotal > 0
        ? scaledRound(headerTax, total, invoiceTotal)
        : headerTax === 0 && then.inclusive
          ? total - netOfInclusive(money(total, currency), then.ratePercent).amount
          : 0;
    return {
      returnUid,
      returnNumber,
      total,
      refundedTax,
      invoiceStatus,
      restocked: [...restocked].map(([productUid, qty]) => ({ productUid, qty })),
    };
  });
}
