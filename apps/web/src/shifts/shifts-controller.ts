// The shifts screen's session outside React: what it shows of this till's shifts, and the writes it
// makes through the shifts repository and the expenses store. Every figure is read afresh after a write.
import { logWarning } from "../common/log";
import type { ExpenseRequest } from "../local-db/repository/expenses";
import type { ReceiptPrinter } from "../receipts/receipt-printer";
import type { StaffMember } from "../staff/rights";
import type { ClosePolicy } from "./close-policy";
import type { CountBreakdown } from "./count-breakdown";
import type { ShiftSnapshot } from "./movements";
import type { ShiftContext } from "./shift-context";
import type { ShiftError } from "./shift-error";
import { staffNames as readStaffNames } from "./shift-reads";
import { shiftReportDocument, type ShiftReportPresentation } from "./shift-report-document";
import type { ShiftView } from "./shift-view";
import {
  approveShiftVariance,
  closePolicy,
  closeShift,
  openShift,
  openShifts,
  shiftHistory,
  shiftReport,
  shiftSnapshot,
  shiftsAwaitingApproval,
  type ShiftHistory,
} from "./shifts-repository";

export type PrintOutcome = "printed" | "no_printer" | "failed" | "not_closed";

/** What the screen says after an action: a refusal by code, an unexpected failure, or what was done. */
export type ShiftsMessage =
  | { readonly kind: "refused"; readonly error: ShiftError }
  | { readonly kind: "failed" }
  | { readonly kind: "done"; readonly what: "opened" | "closed" | "approved" | "expense" }
  | { readonly kind: "printed"; readonly outcome: PrintOutcome };

export interface ShiftsState {
  readonly status: "loading" | "ready" | "failed";
  /** This till's open shifts, oldest first; the last is the current one. */
  readonly openShifts: readonly ShiftView[];
  /** The newest open shift with its live figures: sales and expenses go to it. */
  readonly current: ShiftFigures | null;
  /** The earliest open shift with its live figures: with several open, it is closed first. */
  readonly closing: ShiftFigures | null;
  readonly policy: ClosePolicy | null;
  readonly history: ShiftHistory | null;
  /** How many past shifts are read. */
  readonly historyShown: number;
  readonly pending: readonly ShiftView[];
  readonly staffNames: ReadonlyMap<string, string>;
  readonly busy: boolean;
  readonly message: ShiftsMessage | null;
}

export interface ShiftFigures {
  readonly shift: ShiftView;
  readonly snapshot: ShiftSnapshot;
}

export interface ShiftsDeps {
  readonly context: ShiftContext;
  readonly staff: StaffMember | null;
  /** The signed-in staff member's stored attestation tokens, read when approving. */
  readonly attestations: () => readonly string[];
  readonly recordExpense: (expense: ExpenseRequest) => Promise<{ uid: string }>;
  readonly printer: Pick<ReceiptPrinter, "printShiftReport"> | null;
  readonly paperWidthMm?: number;
  /** The report's words in the screen's language, the shop's name and settings. */
  readonly presentation: () => Promise<Omit<ShiftReportPresentation, "staffNames">>;
  /** Tells sync that a change waits in the outbox. */
  readonly onLocalChange?: () => void;
}

export interface CloseInput {
  readonly counted: number;
  readonly note: string;
  readonly breakdown: CountBreakdown | null;
}

export interface ExpenseInput {
  readonly title: string;
  readonly amount: number;
  readonly category: string;
  readonly notes: string;
}

/** How many more past shifts each page shows. */
export const HISTORY_PAGE = 30;

const INITIAL: ShiftsState = {
  status: "loading",
  openShifts: [],
  current: null,
  closing: null,
  policy: null,
  history: null,
  historyShown: HISTORY_PAGE,
  pending: [],
  staffNames: new Map(),
  busy: false,
  message: null,
};

export function createShiftsController(deps: ShiftsDeps) {
  const { context } = deps;
  let state = INITIAL;
  const listeners = new Set<() => void>();
  let disposed = false;
  const set = (next: Partial<ShiftsState>) => {
    if (disposed) return;
    state = { ...state, ...next };
    for (const listener of listeners) listener();
  };
  const money = (amount: number) => ({ amount, currency: context.currency });

  async function refresh(): Promise<void> {
    try {
      const [open, policy, history, pending, names] = await Promise.all([
        openShifts(context),
        closePolicy(context),
        shiftHistory(context, { reader: deps.staff, limit: state.historyShown }),
        shiftsAwaitingApproval(context),
        readStaffNames(context.db, context.tenantId),
      ]);
      const figuresOf = async (shift: ShiftView | undefined) => (shift ? { shift, snapshot: await shiftSnapshot(context, shift) } : null);
      const current = await figuresOf(open.at(-1));
      const closing = open.length > 1 ? await figuresOf(open[0]) : current;
      set({ status: "ready", openShifts: open, current, closing, policy, history, pending, staffNames: names });
    } catch (error) {
      logWarning("the shifts could not be read", error);
      set({ status: "failed" });
    }
  }

  /** Runs one write at a time; the answer becomes the message, and the figures are read again. */
  async function act(write: () => Promise<ShiftsMessage>): Promise<ShiftsMessage> {
    if (state.busy) return state.message ?? { kind: "failed" };
    set({ busy: true, message: null });
    let message: ShiftsMessage;
    try {
      message = await write();
    } catch (error) {
      logWarning("a shift operation failed", error);
      message = { kind: "failed" };
    }
    if (message.kind === "done") deps.onLocalChange?.();
    await refresh();
    set({ busy: false, message });
    return message;
  }

  return {
    getState: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    refresh,
    /** The next page of past shifts below those shown. */
    showMoreHistory() {
      set({ historyShown: state.historyShown + HISTORY_PAGE });
      return refresh();
    },
    dispose() {
      disposed = true;
      listeners.clear();
    },
    open: (openingCash: number) =>
      act(async () => {
        const result = await openShift(context, money(openingCash), deps.staff?.role ?? null);
        return result.ok ? { kind: "done", what: "opened" } : { kind: "refused", error: result.error };
      }),
    /** Closes the earliest open shift first: with several open, that is the one to settle. */
    close: (input: CloseInput) =>
      act(async () => {
        const shift = state.closing?.shift ?? null;
        if (shift === null) return { kind: "refused", error: { code: "NO_OPEN_SHIFT" } };
        const result = await closeShift(context, {
          shift,
          countedCash: money(input.counted),
          actorRole: deps.staff?.role ?? null,
          varianceNote: input.note,
          countBreakdown: input.breakdown,
        });
        return result.ok ? { kind: "done", what: "closed" } : { kind: "refused", error: result.error };
      }),
    approve: (shiftUid: string) =>
      act(async () => {
        const result = await approveShiftVariance(context, shiftUid, {
          role: deps.staff?.role ?? null,
          attestations: deps.attestations(),
        });
        return result.ok ? { kind: "done", what: "approved" } : { kind: "refused", error: result.error };
      }),
    /** A cash expense paid out of the drawer of the current shift. */
    recordDrawerExpense: (input: ExpenseInput) =>
      act(async () => {
        const shift = state.current?.shift ?? null;
        if (shift === null) return { kind: "refused", error: { code: "NO_OPEN_SHIFT" } };
        if (context.staffUid === null) return { kind: "refused", error: { code: "NO_STAFF" } };
        await deps.recordExpense({
          title: input.title,
          amount: money(input.amount),
          category: input.category,
          paymentMethod: "cash",
          notes: input.notes,
          shiftUid: shift.uid,
          staffUid: context.staffUid,
        });
        return { kind: "done", what: "expense" };
      }),
    print: (shiftUid: string) =>
      act(async () => ({ kind: "printed", outcome: await printReport(deps, shiftUid, state.staffNames) })),
  };
}

export type ShiftsController = ReturnType<typeof createShiftsController>;

async function printReport(deps: ShiftsDeps, shiftUid: string, names: ReadonlyMap<string, string>): Promise<PrintOutcome> {
  const report = await shiftReport(deps.context, shiftUid);
  if (!report.ok) return "not_closed";
  if (deps.printer === null) return "no_printer";
  try {
    const presentation = await deps.presentation();
    await deps.printer.printShiftReport(shiftReportDocument(report.figures, { ...presentation, staffNames: names }), {
      paperWidthMm: deps.paperWidthMm,
    });
    return "printed";
  } catch (error) {
    logWarning(`the report of shift ${shiftUid} could not be printed`, error);
    return "failed";
  }
}
