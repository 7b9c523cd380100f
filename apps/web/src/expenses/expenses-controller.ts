// The expenses screen's session outside React: a period's expenses with their totals, and recording,
// editing and deleting them through the expenses store. A cash expense paid from the drawer goes into
// this till's open shift.
import { localDate } from "../common/local-date";
import { logWarning } from "../common/log";
import { observableState, runWrite, type WriteSteps } from "../common/observable-state";
import { ExpenseRequestError, expensePeriodSums, listExpenses, updateExpense, type ExpensePeriod, type ExpenseRequest, type Recurrence } from "../local-db/repository/expenses";
import { softDeleteRow, type StoreWriteContext } from "../local-db/repository/store-writes";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";
import { NO_EXPENSES, expenseTotals, type ExpenseTotals } from "./expense-totals";
import { guarded, type DeniedMessage, type WriteGuard } from "../staff/guard";

export interface ExpenseInput {
  readonly title: string;
  readonly amount: number;
  readonly category: string;
  readonly paymentMethod: string;
  /** Paid in cash out of this till's drawer. */
  readonly fromDrawer: boolean;
  readonly date: string;
  readonly notes: string;
  readonly recurrence: Recurrence | null;
}

/** A new expense paid in cash is taken from this till's drawer unless the cashier says otherwise; other methods never are. */
export const fromDrawerByDefault = (paymentMethod: string): boolean => paymentMethod === "cash";

export type ExpensesMessage =
  | { readonly kind: "recorded" | "updated" | "deleted" }
  | { readonly kind: "refused"; readonly reason: "NO_OPEN_SHIFT" | "INVALID" | "NOT_FOUND" }
  | { readonly kind: "failed" }
  | DeniedMessage;

export interface ExpensesState {
  readonly status: "loading" | "ready" | "failed";
  readonly period: ExpensePeriod;
  /** The newest expenses of the period, a page at a time; `totals.count` says how many there are. */
  readonly rows: readonly Row[];
  readonly shown: number;
  readonly totals: ExpenseTotals;
  readonly busy: boolean;
  readonly message: ExpensesMessage | null;
}

export interface ExpensesDeps {
  readonly db: StatementDriver;
  readonly context: StoreWriteContext;
  readonly guard: WriteGuard;
  readonly currency: Currency;
  readonly recordExpense: (expense: ExpenseRequest) => Promise<{ uid: string }>;
  readonly currentShift: () => Promise<string | null>;
  readonly onLocalChange?: () => void;
}

/** From the first of this month to today. */
export function thisMonth(now: Date): ExpensePeriod {
  const today = localDate(now);
  return { from: `${today.slice(0, 8)}01`, to: today, category: null };
}

/** How many more expenses each page shows. */
export const PAGE = 100;

export function createExpensesController(deps: ExpensesDeps) {
  const { db, context } = deps;
  const now = () => (context.now ?? (() => new Date()))();
  const state = observableState<ExpensesState>({
    status: "loading",
    period: thisMonth(now()),
    rows: [],
    shown: PAGE,
    totals: NO_EXPENSES,
    busy: false,
    message: null,
  });

  async function refresh(): Promise<void> {
    try {
      const { period, shown } = state.get();
      const [rows, sums] = await Promise.all([listExpenses(db, context.tenantId, period, shown), expensePeriodSums(db, context.tenantId, period)]);
      state.set({ status: "ready", rows, totals: expenseTotals(sums) });
    } catch (error) {
      logWarning("the expenses could not be read", error);
      state.set({ status: "failed" });
    }
  }

  const steps: WriteSteps<ExpensesMessage> = {
    failed: { kind: "failed" },
    what: "an expense write",
    wrote: (m) => m.kind === "recorded" || m.kind === "updated" || m.kind === "deleted",
    explain: (error) => (error instanceof ExpenseRequestError ? { kind: "refused", reason: "INVALID" } : null),
    onLocalChange: deps.onLocalChange,
    refresh,
  };
  // Recording, changing and deleting an expense all need the one right.
  const act = (write: () => Promise<ExpensesMessage>) => runWrite(state, steps, () => guarded(deps.guard, "recordExpenses", write));

  const request = (input: ExpenseInput): ExpenseRequest => ({
    title: input.title,
    amount: { amount: input.amount, currency: deps.currency },
    category: input.category,
    paymentMethod: input.fromDrawer ? "cash" : input.paymentMethod,
    notes: input.notes,
    date: input.date || null,
    recurrence: input.recurrence,
  });

  return {
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose: state.dispose,
    refresh,
    setPeriod(period: ExpensePeriod) {
      state.set({ period, shown: PAGE });
      return refresh();
    },
    /** The next page of the period's expenses below those shown. */
    showMore() {
      state.set({ shown: state.get().shown + PAGE });
      return refresh();
    },
    record: (input: ExpenseInput) =>
      act(async () => {
        const shiftUid = input.fromDrawer ? await deps.currentShift() : null;
        if (input.fromDrawer && shiftUid === null) return { kind: "refused", reason: "NO_OPEN_SHIFT" };
        await deps.recordExpense({ ...request(input), shiftUid, staffUid: context.staffUid });
        return { kind: "recorded" };
      }),
    update: (uid: string, input: ExpenseInput) =>
      act(async () => ((await updateExpense(db, context, uid, request(input))) ? { kind: "updated" } : { kind: "refused", reason: "NOT_FOUND" })),
    remove: (uid: string) =>
      act(async () => ((await softDeleteRow(db, context, "expenses", uid)) ? { kind: "deleted" } : { kind: "refused", reason: "NOT_FOUND" })),
  };
}

export type ExpensesController = ReturnType<typeof createExpensesController>;
