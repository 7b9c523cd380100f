// The customers screen's session outside React: the search with each customer's figures, the customer
// open with their purchases, and the writes (records, payments on account) with their events.
import { logWarning } from "../common/log";
import { observableState, runWrite, type WriteSteps } from "../common/observable-state";
import {
  customerFigures,
  getCustomer,
  listCustomerInvoices,
  listCustomers,
  recordCustomerPayment,
  saveCustomer,
  type CustomerDraft,
  type CustomerFigures,
  type CustomerRefusal,
} from "../local-db/repository/customers";
import type { StoreWriteContext } from "../local-db/repository/store-writes";
import type { Counted } from "../local-db/repository/counted";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";
import type { WriteAction } from "../staff/actions";
import { guarded, type DeniedMessage, type WriteGuard } from "../staff/guard";

export interface CustomerItem {
  readonly row: Row;
  /** Null when the figures cannot be read for this customer. */
  readonly figures: CustomerFigures | null;
}

export type CustomersMessage =
  | { readonly kind: "saved" }
  | { readonly kind: "paid"; readonly voucherNumber: string }
  | { readonly kind: "refused"; readonly refusal: CustomerRefusal | "NO_OPEN_SHIFT" }
  | { readonly kind: "failed" }
  | DeniedMessage;

export interface CustomersState {
  readonly status: "loading" | "ready" | "failed";
  readonly query: string;
  /** The first `shown` customers the search finds, and how many it finds in all. */
  readonly customers: readonly CustomerItem[];
  readonly shown: number;
  readonly total: number;
  /** The customer open on the screen (null row for a new one), with their invoices. */
  readonly open: { readonly item: CustomerItem | null; readonly invoices: Counted } | null;
  readonly busy: boolean;
  readonly message: CustomersMessage | null;
}

export interface CustomersDeps {
  readonly db: StatementDriver;
  readonly context: StoreWriteContext;
  readonly guard: WriteGuard;
  readonly currency: Currency;
  /** This till's open shift: a cash payment goes into its drawer. */
  readonly currentShift: () => Promise<string | null>;
  readonly onLocalChange?: () => void;
}

/** How many more customers each page shows. */
export const PAGE = 100;
const INITIAL: CustomersState = { status: "loading", query: "", customers: [], shown: PAGE, total: 0, open: null, busy: false, message: null };
const uidOf = (row: Row) => (typeof row.uid === "string" ? row.uid : "");

export function createCustomersController(deps: CustomersDeps) {
  const { db, context } = deps;
  const state = observableState(INITIAL);
  let seq = 0;

  async function itemsOf(rows: readonly Row[]): Promise<CustomerItem[]> {
    const figures = await customerFigures(db, context.tenantId, rows.map(uidOf));
    return rows.map((row) => ({ row, figures: figures.get(uidOf(row)) ?? null }));
  }

  async function refresh(): Promise<void> {
    const mine = ++seq;
    try {
      const found = await listCustomers(db, context.tenantId, state.get().query, state.get().shown);
      const customers = await itemsOf(found.rows);
      const openUid = state.get().open?.item ? uidOf(state.get().open!.item!.row) : null;
      const invoicesShown = Math.max(PAGE, state.get().open?.invoices.rows.length ?? 0);
      if (mine !== seq) return;
      state.set({ status: "ready", customers, total: found.total });
      if (openUid) await open(openUid, invoicesShown);
    } catch (error) {
      logWarning("the customers could not be read", error);
      if (mine === seq) state.set({ status: "failed" });
    }
  }

  async function open(uid: string, invoicesShown = PAGE): Promise<void> {
    try {
      const row = await getCustomer(db, context.tenantId, uid);
      if (!row) {
        state.set({ open: null });
        return;
      }
      const [[item], invoices] = await Promise.all([itemsOf([row]), listCustomerInvoices(db, context.tenantId, uid, invoicesShown)]);
      state.set({ open: { item: item!, invoices } });
    } catch (error) {
      logWarning(`customer ${uid} could not be read`, error);
      state.set({ message: { kind: "failed" } });
    }
  }

  const steps: WriteSteps<CustomersMessage> = {
    failed: { kind: "failed" },
    what: "a customer write",
    wrote: (m) => m.kind === "saved" || m.kind === "paid",
    onLocalChange: deps.onLocalChange,
    refresh,
  };
  const act = (action: WriteAction, write: () => Promise<CustomersMessage>) => runWrite(state, steps, () => guarded(deps.guard, action, write));

  return {
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose: state.dispose,
    refresh,
    search(query: string) {
      state.set({ query, shown: PAGE });
      return refresh();
    },
    /** The next page of the search's customers below those shown. */
    showMore() {
      state.set({ shown: state.get().shown + PAGE });
      return refresh();
    },
    open,
    /** The next page of the open customer's invoices. */
    showMoreInvoices() {
      const shown = state.get().open;
      return shown?.item ? open(uidOf(shown.item.row), shown.invoices.rows.length + PAGE) : Promise.resolve();
    },
    startNew: () => state.set({ open: { item: null, invoices: { rows: [], total: 0 } }, message: null }),
    close: () => state.set({ open: null }),
    save: (draft: CustomerDraft) =>
      act("manageCustomers", async () => {
        const result = await saveCustomer(db, context, draft);
        if (!result.ok) return { kind: "refused", refusal: result.refusal };
        if (!draft.uid) state.set({ open: null });
        return { kind: "saved" };
      }),
    /** A payment on account; in cash it needs this till's open shift, whose drawer takes it. */
    takePayment: (customerUid: string, amount: number, paymentMethod: string) =>
      act("takeCustomerPayment", async () => {
        const shiftUid = await deps.currentShift();
        if (paymentMethod === "cash" && shiftUid === null) return { kind: "refused", refusal: "NO_OPEN_SHIFT" };
        const result = await recordCustomerPayment(db, context, {
          customerUid,
          amount: { amount, currency: deps.currency },
          paymentMethod,
          shiftUid,
        });
        return result.ok ? { kind: "paid", voucherNumber: result.voucherNumber } : { kind: "refused", refusal: result.refusal };
      }),
  };
}

export type CustomersController = ReturnType<typeof createCustomersController>;
