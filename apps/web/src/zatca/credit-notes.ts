// Returns of filed invoices become credit notes on the same chain, filed like invoices; every outcome is
// kept in zatca_credit_notes with its reason.
import type { ZatcaInvoiceRequest } from "../cloud/contract/zatca-request";
import type { Currency } from "../common/money";
import { fileInOrder, fileRequest, type BatchResult, type FilingConfig, type FilingOutcome } from "./filing";
import { buyerOf } from "./invoice-buyer";
import { lineName, parsedRequest, quantityText, requestLines, rowText, rowWhole, splitInclusive, taxSettingsAt, UnfilableSaleError } from "./sale-request";
import { unitCodeOf } from "./unit-codes";

const REASONS: Record<string, string> = {
  defective: "بضاعة معيبة | Defective goods",
  wrong_item: "صنف خاطئ | Wrong item supplied",
  not_as_described: "مخالف للوصف | Goods not as described",
  damaged: "بضاعة تالفة | Damaged goods",
  customer_changed_mind: "عدول العميل | Customer changed their mind",
};
const reasonText = (reason: unknown) => REASONS[String(reason)] ?? "إرجاع بضاعة | Goods returned";

const REACHED = new Set(["reported", "cleared", "failed"]);

interface Facts {
  readonly request: ZatcaInvoiceRequest;
  readonly invoiceUid: string;
  readonly total: number;
  readonly currency: string;
}

async function creditNoteFacts(config: FilingConfig, returnUid: string): Promise<Facts> {
  const { db, tenantId } = config;
  const unfilable = (message: string) => new UnfilableSaleError(returnUid, message);
  const ret = await db.get(`SELECT * FROM "returns" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, returnUid]);
  if (!ret) throw unfilable(`return ${returnUid} is not in this replica`);
  const number = rowText(ret.return_number) ?? returnUid;
  const invoice = await db.get(`SELECT * FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ?`, [tenantId, ret.invoice_uid as string]);
  if (!invoice) throw unfilable(`the invoice return ${number} adjusts is not in this replica`);
  const status = rowText(invoice.zatca_status);
  if (!status || !REACHED.has(status)) {
    throw new CreditNoteWaits(
      `invoice ${String(invoice.invoice_number)} has not reached ZATCA (status ${status ?? "null"}), so there is nothing for a credit note to correct. File the sale first; the credit note follows it on the same chain.`,
    );
  }
  const items = await db.all(
    `SELECT "r"."qty", "r"."amount", "i"."product_name", "i"."modifiers_text", "i"."unit_name" FROM "return_items" AS "r" LEFT JOIN "invoice_items" AS "i" ON "i"."uid" = "r"."invoice_item_uid" AND "i"."tenant_id" = "r"."tenant_id" WHERE "r"."tenant_id" = ? AND "r"."return_uid" = ? AND "r"."deleted_at" IS NULL ORDER BY "r"."created_at", "r"."uid"`,
    [tenantId, returnUid],
  );
  if (items.length === 0) throw unfilable(`return ${number} has no lines`);
  const currency = rowText(ret.currency) as Currency;
  const total = rowWhole(ret.total);
  if (total === null || items.some((r) => rowWhole(r.amount) === null)) throw unfilable(`return ${number} carries figures that are not whole minor units`);
  const rate = taxSettingsAt(config.tax, String(invoice.sold_at)).taxRatePercent;
  const figures = requestLines(
    items.map((row) => ({
      name: lineName(rowText(row.product_name) ?? "", rowText(row.modifiers_text)),
      quantity: quantityText(typeof row.qty === "number" ? row.qty : 1),
      unitCode: unitCodeOf(rowText(row.unit_name)),
      split: splitInclusive(rowWhole(row.amount)!, rate, currency),
    })),
    null,
    currency,
    rate,
  );
  if (figures.grossTotal.amount !== total) {
    throw unfilable(`the credit note lines total ${figures.grossTotal.amount} but the refund recorded ${total}. Filing it would be rejected and would burn this till's counter value.`);
  }
  // The credit note names the invoice's buyer, so that it is of the invoice's type (standard or simplified).
  const buyer = await buyerOf(db, String(invoice.uid));
  const request = parsedRequest(returnUid, {
    invoiceUid: returnUid,
    egsUnitUid: rowText(invoice.zatca_egs_unit_uid) ?? config.egsUnitUid,
    invoiceNumber: number,
    documentType: "creditNote",
    issuedAt: rowText(ret.created_at),
    currency,
    billingReferenceId: rowText(invoice.invoice_number),
    reason: reasonText(ret.reason),
    ...figures,
    ...(buyer ? { buyer } : {}),
  });
  return { request, invoiceUid: String(invoice.uid), total, currency };
}

/** A credit note that can be filed once its invoice is. */
class CreditNoteWaits extends Error {}

const UPSERT = `INSERT INTO "zatca_credit_notes" ("return_uid", "tenant_id", "invoice_uid", "egs_unit_uid", "credit_note_number", "zatca_uuid", "icv", "invoice_hash", "qr", "status", "reason", "error", "total", "currency", "issued_at", "created_at", "updated_at")
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT ("return_uid") DO UPDATE SET "egs_unit_uid" = excluded."egs_unit_uid", "zatca_uuid" = COALESCE(excluded."zatca_uuid", "zatca_uuid"), "icv" = COALESCE(excluded."icv", "icv"), "invoice_hash" = COALESCE(excluded."invoice_hash", "invoice_hash"), "qr" = COALESCE(excluded."qr", "qr"), "status" = excluded."status", "error" = excluded."error", "updated_at" = excluded."updated_at"`;

export async function fileCreditNote(config: FilingConfig, returnUid: string): Promise<FilingOutcome> {
  const { db, tenantId } = config;
  const at = (config.now?.() ?? new Date()).toISOString();
  const existing = await db.get(`SELECT "status" FROM "zatca_credit_notes" WHERE "return_uid" = ?`, [returnUid]);
  if (existing && existing.status !== "pending") return { kind: "unfilable", reason: "already filed" };
  let facts: Facts;
  try {
    facts = await creditNoteFacts(config, returnUid);
  } catch (error) {
    if (error instanceof CreditNoteWaits) return { kind: "deferred", reason: error.message };
    if (!(error instanceof UnfilableSaleError)) return { kind: "deferred", reason: error instanceof Error ? error.message : String(error) };
    await recordFailure(config, returnUid, error.message, at);
    return { kind: "unfilable", reason: error.message };
  }
  const { request } = facts;
  const row = (status: string, error: string | null, issued?: { egsUnitUid: string; invoiceUuid: string; icv: number; invoiceHash: string; qr: string }) => [
    returnUid, tenantId, facts.invoiceUid, issued?.egsUnitUid ?? request.egsUnitUid, request.invoiceNumber, issued?.invoiceUuid ?? null, issued?.icv ?? null,
    issued?.invoiceHash ?? null, issued?.qr ?? null, status, request.reason ?? null, error, facts.total, facts.currency, request.issuedAt, at, at,
  ];
  const outcome = await fileRequest(config, request, async (status, issued) => {
    await db.run(UPSERT, row(status, null, issued));
  });
  if (outcome.kind === "deferred") await db.run(UPSERT, row("pending", outcome.reason));
  return outcome;
}

/** An unfilable return is recorded as failed, with what is wrong, where the e-invoicing section lists it. */
async function recordFailure(config: FilingConfig, returnUid: string, reason: string, at: string): Promise<void> {
  const ret = await config.db.get(`SELECT * FROM "returns" WHERE "tenant_id" = ? AND "uid" = ?`, [config.tenantId, returnUid]);
  if (!ret) return;
  await config.db.run(UPSERT, [
    returnUid, config.tenantId, String(ret.invoice_uid), config.egsUnitUid, rowText(ret.return_number) ?? returnUid, null, null, null, null, "failed",
    reasonText(ret.reason), reason, rowWhole(ret.total) ?? 0, rowText(ret.currency) ?? "SAR", rowText(ret.created_at) ?? at, at, at,
  ]);
}

/** Returns of the shop (bound first) whose invoice reached the authority and whose credit note is not filed yet. */
export const UNFILED_RETURNS = `FROM "returns" AS "r" JOIN "invoices" AS "i" ON "i"."uid" = "r"."invoice_uid" AND "i"."tenant_id" = "r"."tenant_id"
  LEFT JOIN "zatca_credit_notes" AS "c" ON "c"."return_uid" = "r"."uid"
  WHERE "r"."tenant_id" = ? AND "r"."deleted_at" IS NULL AND "i"."zatca_status" IN ('reported', 'cleared', 'failed') AND ("c"."return_uid" IS NULL OR "c"."status" = 'pending')`;

/** Returns of invoices that reached the authority, with no credit note yet or a pending one, oldest first. */
export async function fileCreditNoteBatch(config: FilingConfig, limit = 25): Promise<BatchResult> {
  const rows = await config.db.all<{ uid: string }>(
    `SELECT "r"."uid" ${UNFILED_RETURNS} ORDER BY "r"."created_at", "r"."uid" LIMIT ?`,
    [config.tenantId, limit],
  );
  return fileInOrder(rows.map((r) => String(r.uid)), (uid) => fileCreditNote(config, uid));
}
