// The transfers tab outside React: this branch's transfers out and in, the lines of a new dispatch, and the
// receipts another device of this branch made first, whose copy on this till was removed.
import { logWarning } from "../common/log";
import { observableState, runWrite, type WriteSteps } from "../common/observable-state";
import { createProductChooser } from "../catalogue/product-chooser";
import { resolveDeviceBranch } from "../local-db/repository/branch";
import type { ShopRepository } from "../local-db/repository/shop-repository";
import { TransferRefusedError, type TransferRefusal } from "../local-db/repository/stock-writes/transfer-errors";
import { listTransfers, type TransferSummary } from "../local-db/repository/stock-writes/transfer-reads";
import { dispatchTransfer, receiveTransfer } from "../local-db/repository/stock-writes/transfers";
import type { WriteContext } from "../local-db/repository/stock-writes/write-context";
import type { StatementDriver } from "../local-db/statement-driver";
import { readReceivedElsewhere } from "../sync/maintenance/refused-receipts";
import { guarded, type DeniedMessage, type WriteGuard } from "../staff/guard";

export type TransfersMessage =
  | { readonly kind: "dispatched"; readonly number: string }
  | { readonly kind: "received" }
  | { readonly kind: "refused"; readonly code: TransferRefusal }
  | { readonly kind: "failed" }
  | DeniedMessage;

export interface Destination {
  readonly uid: string;
  readonly name: string;
}

export interface TransfersState {
  readonly status: "loading" | "ready" | "failed";
  readonly branchUid: string | null;
  readonly transfers: readonly TransferSummary[];
  /** How many transfers the branch has; `shown` of them are read. */
  readonly total: number;
  readonly shown: number;
  /** Transfer numbers (or uids when the transfer is not known here) whose receipt here was removed. */
  readonly receivedElsewhere: readonly string[];
  readonly busy: boolean;
  readonly message: TransfersMessage | null;
}

export interface TransfersDeps {
  readonly db: StatementDriver;
  readonly repo: Pick<ShopRepository, "searchProducts" | "listProductUnits">;
  readonly context: WriteContext;
  readonly guard: WriteGuard;
  readonly onLocalChange?: () => void;
}

/** How many more transfers each page shows. */
export const PAGE = 100;
const INITIAL: TransfersState = { status: "loading", branchUid: null, transfers: [], total: 0, shown: PAGE, receivedElsewhere: [], busy: false, message: null };

export function createTransfersController(deps: TransfersDeps) {
  const { db, context } = deps;
  const chooser = createProductChooser(deps.repo);
  const state = observableState(INITIAL);

  async function refresh(): Promise<void> {
    try {
      const branchUid = await resolveDeviceBranch(db, context.tenantId, context.deviceId);
      const [{ transfers, total }, elsewhere] = await Promise.all([listTransfers(db, context.tenantId, branchUid, state.get().shown), readReceivedElsewhere(db)]);
      const numbers = new Map(transfers.map((t) => [t.uid, t.transferNumber]));
      const receivedElsewhere = elsewhere.map((e) => numbers.get(e.transferUid) ?? e.transferUid);
      state.set({ status: "ready", branchUid, transfers, total, receivedElsewhere });
    } catch (error) {
      logWarning("the transfers could not be read", error);
      state.set({ status: "failed" });
    }
  }

  const steps: WriteSteps<TransfersMessage> = {
    failed: { kind: "failed" },
    explain: (error) => (error instanceof TransferRefusedError ? { kind: "refused", code: error.code } : null),
    what: "a transfer",
    wrote: (m) => m.kind === "dispatched" || m.kind === "received",
    onLocalChange: deps.onLocalChange,
    refresh,
  };

  return {
    chooser,
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose() {
      chooser.dispose();
      state.dispose();
    },
    refresh,
    /** The next page of transfers below those shown. */
    showMore() {
      state.set({ shown: state.get().shown + PAGE });
      return refresh();
    },
    dispatch: (toBranchUid: string, notes: string) =>
      runWrite(state, steps, () => guarded(deps.guard, "dispatchTransfer", async (): Promise<TransfersMessage> => {
        const lines = chooser.getState().lines.map((l) => ({ productUid: l.productUid, unitUid: l.unitUid, qty: l.count }));
        const { transferNumber } = await dispatchTransfer(db, context, { toBranchUid, lines, notes });
        chooser.clear();
        return { kind: "dispatched", number: transferNumber };
      })),
    receive: (transferUid: string) =>
      runWrite(state, steps, () => guarded(deps.guard, "receiveTransfer", async (): Promise<TransfersMessage> => {
        await receiveTransfer(db, context, transferUid);
        return { kind: "received" };
      })),
  };
}

export type TransfersController = ReturnType<typeof createTransfersController>;
