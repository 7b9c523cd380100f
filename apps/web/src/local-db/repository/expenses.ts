// The expenses store: recording one expense with its outbox event, in one transaction.
import { newUlid } from "../../common/ulid";
import { localDate } from "../../common/local-date";
import type { Money } from "../../common/money";
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import { selectColumns } from "./sql";
import { resolveDeviceBranch } from "./branch";
import { upsertRow, type StoreWriteContext } from "./store-writes";
import { WriteList } from "./write-list";

export interface ExpenseRequest {
  readonly title: string;
  readonly amount: Money;
  readonly category?: string | null;
  readonly paymentMethod?: string | null;
  readonly notes?: string | null;
  /** The day it was spent, YYYY-MM-DD; today by default. */
  readonly date?: string | null;
  readonly shiftUid?: string | null;
  readonly staffUid?: string | null;
  /** How often it comes back; null or left out for a one-off. */
  readonly recurrence?: Recurrence | null;
}

export class ExpenseRequestError extends Error {
  override readonly name = "ExpenseRequestError";
}

const blankToNull = (text: string | null | undefined): string | null => {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
};

const MAX_TEXT = 500;

export const RECURRENCES = ["weekly", "monthly", "yearly"] as const;
export type Recurrence = (typeof RECURRENCES)[number];

/** The columns an expense request sets, checked; a request that cannot be stored is refused. */
function expenseValues(request: ExpenseRequest, now: Date): Record<string, SqlValue> {
  const title = typeof request.title === "string" ? request.title.trim() : "";
  if (title === "" || title.length > MAX_TEXT) throw new ExpenseRequestError("an expense needs a title of at most 500 characters");
  const { amount } = request;
  if (!Number.isSafeInteger(amount.amount) || amount.amount <= 0) {
    throw new ExpenseRequestError(`an expense amount must be a whole number of minor units above 0, got ${amount.amount}`);
  }
  const notes = blankToNull(request.notes);
  if (notes !== null && notes.length > MAX_TEXT) throw new ExpenseRequestError("expense notes are at most 500 characters");
  const date = request.date ?? localDate(now);
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) throw new ExpenseRequestError(`the expense date is not a day: ${date}`);
  const recurrence = request.recurrence ?? null;
  if (recurrence !== null && !(RECURRENCES as readonly string[]).includes(recurrence)) {
    throw new ExpenseRequestError(`an expense recurs weekly, monthly or yearly, not ${String(recurrence)}`);
  }
  return {
    title,
    amount: amount.amount,
    currency: amount.currency,
    category: blankToNull(request.category),
    payment_method: blankToNull(request.paymentMethod),
    notes,
    expense_date: date,
    is_recurring: recurrence === null ? 0 : 1,
    recurrence_interval: recurrence,
  };
}

export interface ExpenseContext {
  tenantId: string;
  deviceId: string;
  newId?: () => string;
  now?: () => Date;
}

export async function recordExpense(driver: StatementDriver, context: ExpenseContext, request: ExpenseRequest): Promise<{ uid: string }> {
  return driver.transaction(async (tx) => {
    const now = (context.now ?? (() => new Date()))();
    const writes = new WriteList(context.newId ?? (() => newUlid()), now.toISOString());
    const uid = await queueExpense(tx, writes, { ...context, now: () => now }, request);
    await writes.send(tx);
    return { uid };
  });
}

/** Checks the expense and queues its row and event on writes, for a caller that writes more in the same transaction. */
export async function queueExpense(tx: StatementDriver, writes: WriteList, context: ExpenseContext, request: ExpenseRequest): Promise<string> {
  const now = (context.now ?? (() => new Date()))();
  const values = expenseValues(request, now);
  const at = now.toISOString();
  const uid = (context.newId ?? (() => newUlid()))();
  writes.insert("expenses", {
    uid,
    tenant_id: context.tenantId,
    ...values,
    shift_uid: request.shiftUid ?? null,
    staff_uid: request.staffUid ?? null,
    updated_by_staff_uid: request.staffUid ?? null,
    created_at: at,
    updated_at: at,
    branch_uid: await resolveDeviceBranch(tx, context.tenantId, context.deviceId),
  });
  return uid;
}

/**
 * Changes what an expense says; the shift and the staff member it was paid by stay. False when no live
 * expense has the uid.
 */
export async function updateExpense(driver: StatementDriver, context: StoreWriteContext, uid: string, request: ExpenseRequest): Promise<boolean> {
  const values = expenseValues(request, (context.now ?? (() => new Date()))());
  // Without a uid the shared upsert would insert: an edit never does.
  if (uid === "") return false;
  return (await upsertRow(driver, context, "expenses", uid, values)) !== null;
}

export interface ExpensePeriod {
  /** First and last day, YYYY-MM-DD, both included. */
  readonly from: string;
  readonly to: string;
  /** Only this category; null for every one. */
  readonly category: string | null;
}

const IN_PERIOD = `"tenant_id" = ? AND "deleted_at" IS NULL AND "expense_date" >= ? AND "expense_date" <= ? AND (? IS NULL OR "category" = ?)`;
const periodParams = (tenantId: string, period: ExpensePeriod): SqlValue[] => [tenantId, period.from, period.to, period.category, period.category];

/** The shop's live expenses of the period, newest day first: the first `limit` of them. */
export async function listExpenses(driver: StatementDriver, tenantId: string, period: ExpensePeriod, limit = 100): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns("expenses")} FROM "expenses" WHERE ${IN_PERIOD} ORDER BY "expense_date" DESC, "created_at" DESC, "uid" DESC LIMIT ?`,
    [...periodParams(tenantId, period), limit],
  );
}

/**
 * The whole period by category: how many expenses, the sum of the whole amounts and how many amounts are
 * not whole (those are left out of the sum). Totals never depend on how many rows a screen shows.
 */
export async function expensePeriodSums(driver: StatementDriver, tenantId: string, period: ExpensePeriod): Promise<Row[]> {
  return driver.all(
    `SELECT COALESCE("category", '') AS "category", COUNT(*) AS "count", ` +
      `TOTAL(CASE WHEN typeof("amount") = 'integer' THEN "amount" END) AS "sum", SUM(typeof("amount") <> 'integer') AS "impaired" ` +
      `FROM "expenses" WHERE ${IN_PERIOD} GROUP BY 1`,
    periodParams(tenantId, period),
  );
}
