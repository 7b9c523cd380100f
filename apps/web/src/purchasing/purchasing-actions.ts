// The purchases screen's writes: each refused unless the signed-in staff member may manage purchasing; a cash
// payment carries this till's open shift so it leaves the drawer.
import type { PurchasingRepository } from "../local-db/repository/stock-writes/repositories";
import { guardWrites, type WriteGuard } from "../staff/guard";

type Repo = PurchasingRepository;

export function createPurchasingActions(deps: { repo: Repo; guard: WriteGuard; openShiftUid: () => Promise<string | null> }) {
  const { repo } = deps;
  const actions = {
    saveSupplier: repo.saveSupplier,
    archiveSupplier: repo.archiveSupplier,
    recordSupplierPayment: async (payment: Omit<Parameters<Repo["recordSupplierPayment"]>[0], "shiftUid">) =>
      repo.recordSupplierPayment({ ...payment, shiftUid: payment.method === "cash" ? await deps.openShiftUid() : null }),
    createPurchaseOrder: repo.createPurchaseOrder,
    markOrdered: repo.markOrdered,
    cancelPurchaseOrder: repo.cancelPurchaseOrder,
    receivePo: repo.receivePo,
    postSupplierReturn: repo.postSupplierReturn,
  };
  return guardWrites(actions, "editPurchasing", deps.guard);
}

export type PurchasingActions = ReturnType<typeof createPurchasingActions>;
