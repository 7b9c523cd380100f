// The expenses store: recording one expense with its outbox event, in one transaction.
import { newUlid } from "../../common/ulid";
import { localDate } from "../../common/local-date";
import type { Money } from "../../common/money";
import type { StatementDriver } from "../statement-driver";
import { resolveDeviceBranch } from "./branch";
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
}

export class ExpenseRequestError extends Error {
  override readonly name = "ExpenseRequestError";
}

const blankToNull = (text: string | null | undefined): string | null => {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
};

const MAX_TEXT = 500;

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
  const title = request.title.trim();
  if (title === "" || title.length > MAX_TEXT) throw new ExpenseRequestError("an expense needs a title of at most 500 characters");
  const { amount } = request;
  if (!Number.isSafeInteger(amount.amount) || amount.amount <= 0) {
    throw new ExpenseRequestError(`an expense amount must be a whole number of minor units above 0, got ${amount.amount}`);
  }
  const notes = blankToNull(request.notes);
  if (notes !== null && notes.length > MAX_TEXT) throw new ExpenseRequestError("expense notes are at most 500 characters");
  const now = (context.now ?? (() => new Date()))();
  const date = request.date ?? localDate(now);
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) throw new ExpenseRequestError(`the expense date is not a day: ${date}`);
  const newId = context.newId ?? (() => newUlid());
  const at = now.toISOString();
  const uid = newId();
  writes.insert("expenses", {
    uid,
    tenant_id: context.tenantId,
    title,
    amount: amount.amount,
    currency: amount.currency,
    category: blankToNull(request.category),
    payment_method: blankToNull(request.paymentMethod),
    notes,
    shift_uid: request.shiftUid ?? null,
    staff_uid: request.staffUid ?? null,
    expense_date: date,
    is_recurring: 0,
    created_at: at,
    updated_at: at,
    branch_uid: await resolveDeviceBranch(tx, context.tenantId, context.deviceId),
  });
  return uid;
}
