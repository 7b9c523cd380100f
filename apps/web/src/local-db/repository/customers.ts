// Customers: their records, what they owe and hold, their purchases, and the payments they make on account.
// What a customer owes is computed from the documents each time it is shown, never kept as a running
// total: two tills adding to one stored total would lose an update when their rows merge.
import type { Money } from "../../common/money";
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import { resolveDeviceBranch } from "./branch";
import { countedInvoice } from "./counted-invoices";
import { containsPattern } from "./search";
import { selectColumns, valuesList } from "./sql";
import { COUNT_ALL, counted, type Counted } from "./counted";
import { beginStoreWrite, liveRow, queueInsert, upsertRow, type StoreWriteContext } from "./store-writes";

export interface CustomerFigures {
  /** Deferred tenders of their counted invoices, less credit refunds of those invoices, less their payments. */
  readonly owed: number;
  /** The sum of their stored-value ledger. */
  readonly storeCredit: number;
  /** The sum of their loyalty ledger. */
  readonly points: number;
}

const whole = (value: unknown): number | null => (Number.isSafeInteger(value) ? (value as number) : null);

/**
 * The figures of each listed customer; a customer whose sums are not whole numbers (a damaged row
 * read back) is left out, so the screen shows that one as unknown.
 */
export async function customerFigures(
  driver: StatementDriver,
  tenantId: string,
  uids: readonly string[],
): Promise<Map<string, CustomerFigures>> {
  const figures = new Map<string, CustomerFigures>();
  const wanted = [...new Set(uids)];
  if (wanted.length === 0) return figures;
  const rows = await driver.all<{ uid: string; deferred: unknown; refunded: unknown; paid: unknown; credit: unknown; points: unknown }>(
    `WITH "c"("uid") AS (${valuesList(wanted.length)}), ` +
      `"inv" AS (SELECT i."uid", i."customer_uid", ` +
      `(SELECT SUM(p."amount") FROM "invoice_payments" AS p WHERE p."tenant_id" = i."tenant_id" AND p."invoice_uid" = i."uid" ` +
      `AND p."deleted_at" IS NULL AND p."method" = 'deferred') AS "deferred" ` +
      `FROM "invoices" AS i WHERE i."tenant_id" = ? AND ${countedInvoice("i")} AND i."customer_uid" IN (SELECT "uid" FROM "c")) ` +
      `SELECT "c"."uid", ` +
      `(SELECT COALESCE(SUM("deferred"), 0) FROM "inv" WHERE "inv"."customer_uid" = "c"."uid") AS "deferred", ` +
      `(SELECT COALESCE(SUM(r."total"), 0) FROM "returns" AS r JOIN "inv" ON "inv"."uid" = r."invoice_uid" ` +
      `WHERE r."tenant_id" = ? AND r."deleted_at" IS NULL AND r."refund_method" = 'credit' AND "inv"."deferred" IS NOT NULL ` +
      `AND "inv"."customer_uid" = "c"."uid") AS "refunded", ` +
      `(SELECT COALESCE(SUM(v."amount"), 0) FROM "vouchers" AS v WHERE v."tenant_id" = ? AND v."deleted_at" IS NULL ` +
      `AND v."type" = 'receipt' AND v."category" = 'customer_payment' AND v."party_type" = 'customer' AND v."party_uid" = "c"."uid") AS "paid", ` +
      `(SELECT COALESCE(SUM(s."amount_delta"), 0) FROM "stored_value_ledger" AS s WHERE s."tenant_id" = ? ` +
      `AND s."holder_kind" = 'customer' AND s."holder_uid" = "c"."uid") AS "credit", ` +
      `(SELECT COALESCE(SUM(l."points_delta"), 0) FROM "loyalty_transactions" AS l WHERE l."tenant_id" = ? ` +
      `AND l."customer_uid" = "c"."uid") AS "points" FROM "c"`,
    [...wanted, tenantId, tenantId, tenantId, tenantId, tenantId],
  );
  for (const row of rows) {
    const sums = [row.deferred, row.refunded, row.paid, row.credit, row.points].map(whole);
    if (sums.some((sum) => sum === null)) continue;
    const [deferred, refunded, paid, storeCredit, points] = sums as number[];
    figures.set(row.uid, { owed: deferred! - refunded! - paid!, storeCredit: storeCredit!, points: points! });
  }
  return figures;
}

/** Live customers whose name or phone holds the text (all of them for no text), active or not, by name: the first `limit`. */
export async function listCustomers(driver: StatementDriver, tenantId: string, text: string, limit = 100): Promise<Counted> {
  const needle = text.trim();
  const pattern = containsPattern(needle);
  return counted(
    await driver.all(
      `SELECT ${selectColumns("pos_customers")}, ${COUNT_ALL} FROM "pos_customers" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
        `AND (? = '' OR "name" LIKE ? ESCAPE '\\' OR "phone" LIKE ? ESCAPE '\\') ORDER BY "name", "phone", "uid" LIMIT ?`,
      [tenantId, needle, pattern, pattern, limit],
    ),
  );
}

export async function getCustomer(driver: StatementDriver, tenantId: string, uid: string): Promise<Row | null> {
  return (await driver.get(`SELECT ${selectColumns("pos_customers")} FROM "pos_customers" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid])) ?? null;
}

/** The customer's live invoices, newest first: the first `limit`, and how many there are. */
export async function listCustomerInvoices(driver: StatementDriver, tenantId: string, customerUid: string, limit = 50): Promise<Counted> {
  return counted(
    await driver.all(
      `SELECT ${selectColumns("invoices")}, ${COUNT_ALL} FROM "invoices" WHERE "tenant_id" = ? AND "customer_uid" = ? AND "deleted_at" IS NULL ` +
        `ORDER BY "sold_at" DESC, "uid" DESC LIMIT ?`,
      [tenantId, customerUid, limit],
    ),
  );
}

export interface CustomerDraft {
  readonly uid?: string | null;
  readonly name: string | null;
  readonly phone: string;
  readonly email: string | null;
  readonly address: string | null;
  readonly creditLimit: number;
  readonly notes: string | null;
  readonly isActive: boolean;
}

export type CustomerRefusal = "PHONE_REQUIRED" | "INVALID" | "NOT_FOUND" | "AMOUNT_INVALID" | "ABOVE_OWED";
export type CustomerWriteResult = { readonly ok: true; readonly uid: string } | { readonly ok: false; readonly refusal: CustomerRefusal };

const MAX_TEXT = 500;
const optionalText = (value: unknown): string | null | false => {
  if (value === null || value === undefined) return null;
  if (typeof value !== "string" || value.trim().length > MAX_TEXT) return false;
  return value.trim() === "" ? null : value.trim();
};

/** Creates (no uid) or edits a customer; the phone is required. The stored balance is never written here. */
export async function saveCustomer(driver: StatementDriver, context: StoreWriteContext, draft: CustomerDraft): Promise<CustomerWriteResult> {
  const phone = optionalText(draft.phone);
  if (phone === false) return { ok: false, refusal: "INVALID" };
  if (phone === null) return { ok: false, refusal: "PHONE_REQUIRED" };
  const texts = [draft.name, draft.email, draft.address, draft.notes].map(optionalText);
  if (texts.includes(false) || !Number.isSafeInteger(draft.creditLimit) || draft.creditLimit < 0) return { ok: false, refusal: "INVALID" };
  const [name, email, address, notes] = texts as (string | null)[];
  const values: Record<string, SqlValue> = {
    name: name!, phone, email: email!, address: address!, credit_limit: draft.creditLimit, notes: notes!, is_active: draft.isActive ? 1 : 0,
  };
  const saved = await upsertRow(driver, context, "pos_customers", draft.uid, values);
  return saved !== null && saved !== "guarded" ? { ok: true, uid: saved.uid } : { ok: false, refusal: "NOT_FOUND" };
}

export interface CustomerPayment {
  readonly customerUid: string;
  readonly amount: Money;
  readonly paymentMethod: string;
  /** The drawer's open shift; a cash payment goes into it. */
  readonly shiftUid: string | null;
  readonly notes?: string | null;
}

/** A payment on account, at most what the customer owes: a receipt voucher, numbered "RCV-" and the last 8 characters of its uid. */
export async function recordCustomerPayment(
  driver: StatementDriver,
  context: StoreWriteContext,
  payment: CustomerPayment,
): Promise<{ ok: true; uid: string; voucherNumber: string } | { ok: false; refusal: CustomerRefusal }> {
  if (!Number.isSafeInteger(payment.amount.amount) || payment.amount.amount <= 0) return { ok: false, refusal: "AMOUNT_INVALID" };
  const method = optionalText(payment.paymentMethod);
  const notes = optionalText(payment.notes);
  if (!method || notes === false) return { ok: false, refusal: "INVALID" };
  const { tenantId, staffUid, deviceId } = context;
  const write = beginStoreWrite(context);
  return driver.transaction(async (tx) => {
    const customer = await liveRow(tx, "pos_customers", tenantId, payment.customerUid);
    if (customer === null) return { ok: false, refusal: "NOT_FOUND" } as const;
    // A payment on account settles a debt: more than is owed would leave the shop owing money it never recorded.
    const owed = (await customerFigures(tx, tenantId, [payment.customerUid])).get(payment.customerUid)?.owed ?? 0;
    if (payment.amount.amount > owed) return { ok: false, refusal: "ABOVE_OWED" } as const;
    const uid = write.newId();
    const voucherNumber = `RCV-${uid.slice(-8)}`;
    queueInsert(write, "vouchers", {
      uid,
      tenant_id: tenantId,
      voucher_number: voucherNumber,
      type: "receipt",
      amount: payment.amount.amount,
      currency: payment.amount.currency,
      category: "customer_payment",
      party_type: "customer",
      party_uid: payment.customerUid,
      party_name: typeof customer.name === "string" ? customer.name : typeof customer.phone === "string" ? customer.phone : null,
      payment_method: method,
      shift_uid: method === "cash" ? payment.shiftUid : null,
      staff_uid: staffUid,
      notes,
      created_at: write.at,
      updated_at: write.at,
      branch_uid: await resolveDeviceBranch(tx, tenantId, deviceId),
    });
    await write.writes.send(tx);
    return { ok: true, uid, voucherNumber } as const;
  });
}
