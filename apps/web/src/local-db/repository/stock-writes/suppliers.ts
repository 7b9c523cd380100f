// Suppliers: recorded and edited, archived while nothing refers to them, paid by voucher, listed with balances.
import type { Currency, Money } from "../../../common/money";
import type { Row, StatementDriver } from "../../statement-driver";
import { resolveDeviceBranch } from "../branch";
import { containsPattern } from "../search";
import { selectColumns } from "../sql";
import { type RowValues, WriteList } from "../write-list";
import { SupplierDeleteRefusedError, SupplierPaymentError, SupplierValidationError } from "./purchasing-errors";
import { balanceOf, supplierBalances, type SupplierBalance } from "./supplier-balances";
import { blankToNull, uidTail, writeTools, type WriteContext } from "./write-context";

export interface SupplierInput {
  readonly uid?: string | null;
  readonly name: string;
  readonly phone?: string | null;
  readonly email?: string | null;
  readonly address?: string | null;
  readonly taxNumber?: string | null;
  readonly notes?: string | null;
  readonly isActive?: boolean;
  /** Minor units owed before the till kept the account; only for a new supplier. */
  readonly openingBalance?: number;
}

export type SupplierListing = Row & { uid: string; name: string; balance: number; orderCount: number };

const MAX_TEXT = 500;

function text(value: string | null | undefined): string | null {
  const trimmed = blankToNull(value);
  if (trimmed !== null && trimmed.length > MAX_TEXT) throw new SupplierValidationError("TEXT_TOO_LONG");
  return trimmed;
}

function voucherRow(
  uid: string,
  prefix: "OPB" | "PAY",
  fields: { tenantId: string; amount: Money; supplierUid: string; supplierName: string; branch: string; at: string },
  more: RowValues,
): RowValues & { uid: string } {
  return {
    uid,
    tenant_id: fields.tenantId,
    voucher_number: `${prefix}-${uidTail(uid)}`,
    type: prefix === "OPB" ? "receipt" : "payment",
    amount: fields.amount.amount,
    currency: fields.amount.currency,
    category: prefix === "OPB" ? "supplier_opening" : "supplier_payment",
    party_type: "supplier",
    party_uid: fields.supplierUid,
    party_name: fields.supplierName,
    created_at: fields.at,
    updated_at: fields.at,
    branch_uid: fields.branch,
    ...more,
  };
}

export async function saveSupplier(
  driver: StatementDriver,
  context: WriteContext & { currency: Currency },
  input: SupplierInput,
): Promise<string> {
  const name = blankToNull(input.name);
  if (name === null) throw new SupplierValidationError("NAME_REQUIRED");
  if (name.length > MAX_TEXT) throw new SupplierValidationError("TEXT_TOO_LONG");
  const opening = input.openingBalance ?? 0;
  if (!Number.isSafeInteger(opening) || opening < 0) throw new SupplierValidationError("INVALID_OPENING");
  const fields = {
    name,
    phone: text(input.phone),
    email: text(input.email),
    address: text(input.address),
    tax_number: text(input.taxNumber),
    notes: text(input.notes),
    is_active: input.isActive === false ? 0 : 1,
  };
  const { at, newId } = writeTools(context);
  const { tenantId } = context;
  return driver.transaction(async (tx) => {
    const writes = new WriteList(newId, at);
    const existing = input.uid
      ? await tx.get(`SELECT ${selectColumns("suppliers")} FROM "suppliers" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, input.uid])
      : undefined;
    if (existing) {
      const set = { ...fields, updated_by_staff_uid: context.staffUid ?? null, updated_at: at };
      writes.update("suppliers", tenantId, input.uid!, set, { ...(existing as RowValues), ...set });
      await writes.send(tx);
      return input.uid!;
    }
    const uid = newId();
    writes.insert("suppliers", { uid, tenant_id: tenantId, ...fields, created_at: at, updated_at: at });
    if (opening > 0) {
      const branch = await resolveDeviceBranch(tx, tenantId, context.deviceId);
      const amount = { amount: opening, currency: context.currency };
      writes.insert("vouchers", voucherRow(newId(), "OPB", { tenantId, amount, supplierUid: uid, supplierName: name, branch, at }, { staff_uid: context.staffUid ?? null }));
    }
    await writes.send(tx);
    return uid;
  });
}

/** A soft delete, refused while orders or vouchers refer to the supplier. */
export async function archiveSupplier(driver: StatementDriver, context: WriteContext, uid: string): Promise<void> {
  const { at, newId } = writeTools(context);
  const { tenantId } = context;
  await driver.transaction(async (tx) => {
    const [supplier, uses] = await Promise.all([
      tx.get(`SELECT ${selectColumns("suppliers")} FROM "suppliers" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid]),
      tx.get<{ orders: number; vouchers: number }>(
        `SELECT (SELECT COUNT(*) FROM "purchase_orders" WHERE "tenant_id" = ? AND "supplier_uid" = ? AND "deleted_at" IS NULL) AS "orders", ` +
          `(SELECT COUNT(*) FROM "vouchers" WHERE "tenant_id" = ? AND "party_type" = 'supplier' AND "party_uid" = ? AND "deleted_at" IS NULL) AS "vouchers"`,
        [tenantId, uid, tenantId, uid],
      ),
    ]);
    if (!supplier) throw new SupplierDeleteRefusedError("unknown");
    if ((uses?.orders ?? 0) > 0) throw new SupplierDeleteRefusedError("hasOrders");
    if ((uses?.vouchers ?? 0) > 0) throw new SupplierDeleteRefusedError("hasVouchers");
    const set = { deleted_at: at, deleted_by_staff_uid: context.staffUid ?? null, updated_at: at };
    const writes = new WriteList(newId, at);
    writes.guardedUpdate("suppliers", tenantId, uid, set, { sql: `"deleted_at" IS NULL`, params: [] }, { ...(supplier as RowValues), ...set }, () => new SupplierDeleteRefusedError("unknown"));
    await writes.send(tx);
  });
}

export async function recordSupplierPayment(
  driver: StatementDriver,
  context: WriteContext & { currency: Currency },
  payment: { supplierUid: string; supplierName: string; amount: Money; method: string; shiftUid?: string | null; notes?: string | null },
): Promise<{ voucherUid: string; voucherNumber: string }> {
  if (!Number.isSafeInteger(payment.amount.amount) || payment.amount.amount <= 0) throw new SupplierPaymentError("NOT_POSITIVE");
  if (payment.amount.currency !== context.currency) throw new SupplierPaymentError("CURRENCY_MISMATCH");
  const { at, newId } = writeTools(context);
  const { tenantId } = context;
  return driver.transaction(async (tx) => {
    const [branch, supplier] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      tx.get(`SELECT "uid" FROM "suppliers" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, payment.supplierUid]),
    ]);
    if (!supplier) throw new SupplierPaymentError("UNKNOWN_SUPPLIER");
    const voucherUid = newId();
    const row = voucherRow(
      voucherUid,
      "PAY",
      { tenantId, amount: payment.amount, supplierUid: payment.supplierUid, supplierName: payment.supplierName, branch, at },
      { payment_method: blankToNull(payment.method), shift_uid: payment.shiftUid ?? null, staff_uid: context.staffUid ?? null, notes: blankToNull(payment.notes) },
    );
    const writes = new WriteList(newId, at);
    writes.insert("vouchers", row);
    await writes.send(tx);
    return { voucherUid, voucherNumber: row.voucher_number as string };
  });
}

/** Suppliers by name with their balance and order count; onlyOwed keeps those the shop owes money. */
export async function listSuppliers(
  driver: StatementDriver,
  tenantId: string,
  { includeInactive = false, search = "", limit = 300, onlyOwed = false } = {},
): Promise<SupplierListing[]> {
  const pattern = containsPattern(search.trim());
  const [rows, balances] = await Promise.all([
    driver.all<Row & { uid: string; name: string; order_count: number }>(
      `SELECT ${selectColumns("suppliers", "s")}, (SELECT COUNT(*) FROM "purchase_orders" AS o WHERE o."tenant_id" = s."tenant_id" ` +
        `AND o."supplier_uid" = s."uid" AND o."deleted_at" IS NULL) AS "order_count" FROM "suppliers" AS s ` +
        `WHERE s."tenant_id" = ? AND s."deleted_at" IS NULL AND (? = 1 OR s."is_active" = 1) ` +
        `AND (s."name" LIKE ? ESCAPE '\\' OR s."phone" LIKE ? ESCAPE '\\') ORDER BY s."name", s."uid"`,
      [tenantId, includeInactive ? 1 : 0, pattern, pattern],
    ),
    supplierBalances(driver, tenantId),
  ]);
  return rows
    .map(({ order_count, ...row }) => ({ ...row, balance: balanceOf(balances, row.uid).balance, orderCount: order_count }))
    .filter((row) => !onlyOwed || row.balance > 0)
    .slice(0, Math.max(0, limit));
}

/** The supplier with its usage counts and the parts of its balance, or null. */
export async function getSupplier(
  driver: StatementDriver,
  tenantId: string,
  uid: string,
): Promise<(Row & { balance: SupplierBalance }) | null> {
  const [row, balances] = await Promise.all([
    driver.get(`SELECT ${selectColumns("suppliers")} FROM "suppliers" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid]),
    supplierBalances(driver, tenantId, uid),
  ]);
  return row ? { ...row, balance: balanceOf(balances, uid) } : null;
}
