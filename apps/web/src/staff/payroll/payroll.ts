// Pay terms, advances and salary payments of the staff, each row with its outbox event. A payment in
// cash leaves the drawer, so it is also recorded as an expense of this till's open shift, in the same
// transaction.
import { localDate } from "../../common/local-date";
import { queueExpense } from "../../local-db/repository/expenses";
import { WriteList } from "../../local-db/repository/write-list";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { Currency } from "../../common/money";
import { currentShiftOf } from "../../shifts/shift-reads";
import type { WriteScope } from "../members/staff-members";
import { PAY_CYCLES, PAY_EVENT_KINDS, type PayCycle, type PayEvent, type PayEventKind, type PayTerms, stillOwed, termsInForce, cycleStart } from "./pay-cycle";

export interface PayrollScope extends WriteScope {
  readonly deviceId: string;
  /** The signed-in staff member who records it. */
  readonly actorUid: string | null;
  readonly currency: Currency;
}

export interface StaffPay {
  readonly terms: readonly PayTerms[];
  readonly events: readonly PayEvent[];
}

export type PayRefusal = "amount" | "date" | "cycle" | "noTerms" | "noShift" | "kind" | "aboveOwed";
export type PayResult = { readonly ok: true } | { readonly ok: false; readonly reason: PayRefusal };

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const whole = (value: unknown): number | null => (typeof value === "number" && Number.isSafeInteger(value) ? value : null);

/** The pay terms and events of one staff member; malformed rows are left out. */
export async function readStaffPay(db: StatementDriver, tenantId: string, staffUid: string): Promise<StaffPay> {
  const termRows = await db.all(
    `SELECT "salary_minor", "currency", "cycle", "effective_from" FROM "staff_pay_terms" WHERE "tenant_id" = ? AND "staff_uid" = ? ORDER BY "effective_from", "created_at"`,
    [tenantId, staffUid],
  );
  const eventRows = await db.all(
    `SELECT "kind", "amount_delta", "currency", "period_start" FROM "staff_pay_events" WHERE "tenant_id" = ? AND "payee_staff_uid" = ? ORDER BY "created_at", "uid"`,
    [tenantId, staffUid],
  );
  return {
    terms: termRows.flatMap((row) => {
      const salaryMinor = whole(row.salary_minor);
      const cycle = PAY_CYCLES.find((c) => c === row.cycle);
      if (salaryMinor === null || salaryMinor < 0 || !cycle || typeof row.currency !== "string") return [];
      if (typeof row.effective_from !== "string" || !DAY.test(row.effective_from)) return [];
      return [{ salaryMinor, currency: row.currency, cycle, effectiveFrom: row.effective_from }];
    }),
    events: eventRows.flatMap((row) => {
      const amountDelta = whole(row.amount_delta);
      const kind = PAY_EVENT_KINDS.find((k) => k === row.kind);
      if (amountDelta === null || !kind || typeof row.currency !== "string" || typeof row.period_start !== "string") return [];
      return [{ kind, amountDelta, currency: row.currency, periodStart: row.period_start }];
    }),
  };
}

export async function owedNow(db: StatementDriver, tenantId: string, staffUid: string, today: string) {
  const pay = await readStaffPay(db, tenantId, staffUid);
  return stillOwed(pay.terms, pay.events, today);
}

/** New pay terms from the given day; earlier terms stay as the record of what was agreed. */
export async function setPayTerms(scope: PayrollScope, staffUid: string, terms: { salaryMinor: number; cycle: PayCycle; effectiveFrom: string }): Promise<PayResult> {
  scope.guard.require("payPayroll");
  if (!Number.isSafeInteger(terms.salaryMinor) || terms.salaryMinor < 0) return { ok: false, reason: "amount" };
  if (!DAY.test(terms.effectiveFrom) || Number.isNaN(Date.parse(terms.effectiveFrom))) return { ok: false, reason: "date" };
  if (!PAY_CYCLES.includes(terms.cycle)) return { ok: false, reason: "cycle" };
  const at = scope.now();
  const writes = new WriteList(scope.newUid, at);
  writes.insert("staff_pay_terms", {
    uid: scope.newUid(),
    tenant_id: scope.tenantId,
    staff_uid: staffUid,
    salary_minor: terms.salaryMinor,
    currency: scope.currency,
    cycle: terms.cycle,
    effective_from: terms.effectiveFrom,
    deduct_absence: 0,
    set_by_staff_uid: scope.actorUid,
    device_uid: scope.deviceId,
    created_at: at,
  });
  await scope.db.transaction((tx) => writes.send(tx));
  return { ok: true };
}

export interface Payment {
  readonly staffUid: string;
  readonly kind: PayEventKind;
  readonly amountMinor: number;
  readonly cash: boolean;
  /** The expense's title when paid in cash, in the screen's language. */
  readonly expenseTitle: string;
  readonly note?: string;
}

/**
 * An advance or a salary payment for the current cycle, at most what the cycle still owes (an advance is paid
 * out of this cycle's salary); in cash it needs this till's open shift.
 */
export async function recordPayment(scope: PayrollScope, payment: Payment): Promise<PayResult> {
  scope.guard.require("payPayroll");
  const { db, tenantId } = scope;
  if (!PAY_EVENT_KINDS.includes(payment.kind)) return { ok: false, reason: "kind" };
  if (!Number.isSafeInteger(payment.amountMinor) || payment.amountMinor <= 0) return { ok: false, reason: "amount" };
  const nowText = scope.now();
  const now = new Date(nowText);
  const today = localDate(now);
  const shift = payment.cash ? await currentShiftOf(db, tenantId, scope.deviceId) : null;
  // What is owed is read in the write's transaction, so two payments at once cannot both fit.
  return db.transaction(async (tx): Promise<PayResult> => {
    const pay = await readStaffPay(tx, tenantId, payment.staffUid);
    const terms = termsInForce(pay.terms, today);
    if (terms === null) return { ok: false, reason: "noTerms" };
    if (payment.amountMinor > Math.max(0, stillOwed(pay.terms, pay.events, today)?.amount ?? 0)) return { ok: false, reason: "aboveOwed" };
    if (payment.cash && shift === null) return { ok: false, reason: "noShift" };
    const writes = new WriteList(scope.newUid, nowText);
    const expenseUid = shift
      ? await queueExpense(
          tx,
          writes,
          { tenantId, deviceId: scope.deviceId, newId: scope.newUid, now: () => now },
          {
            title: payment.expenseTitle,
            amount: { amount: payment.amountMinor, currency: scope.currency },
            category: "payroll",
            paymentMethod: "cash",
            shiftUid: shift.uid,
            staffUid: scope.actorUid,
            date: today,
          },
        )
      : null;
    writes.insert("staff_pay_events", {
      uid: scope.newUid(),
      tenant_id: tenantId,
      payee_staff_uid: payment.staffUid,
      kind: payment.kind,
      amount_delta: -payment.amountMinor,
      currency: scope.currency,
      expense_uid: expenseUid,
      shift_uid: shift?.uid ?? null,
      period_start: cycleStart(terms.cycle, today),
      period_end: null,
      note: payment.note?.trim() || null,
      recorded_by_staff_uid: scope.actorUid,
      device_uid: scope.deviceId,
      created_at: nowText,
    });
    await writes.send(tx);
    return { ok: true };
  });
}
