// The purchases screen's writes: each refused unless the signed-in staff member may manage purchasing; a cash
// payment carries this till's open shift so it leaves the drawer.
import type { PurchasingRepository } from "../local-db/repository/stock-writes/repositories";

export class PurchasingRightError extends Error {
  override readonly name = "PurchasingRightError";
  readonly code = "purchasing_not_allowed";
  constructor() {
    super("the signed-in staff member may not manage purchasing");
  }
}

type Repo = PurchasingRepository;

export function createPurchasingActions(deps: { repo: Repo; mayManage: boolean; openShiftUid: () => Promise<string | null> }) {
  const { repo } = deps;
  const guarded =
    <A extends unknown[], R>(write: (...args: A) => Promise<R>) =>
    (...args: A): Promise<R> =>
      deps.mayManage ? write(...args) : Promise.reject(new PurchasingRightError());
  return {
    saveSupplier: guarded(repo.saveSupplier),
    archiveSupplier: guarded(repo.archiveSupplier),
    recordSupplierPayment: guarded(async (payment: Omit<Parameters<Repo["recordSupplierPayment"]>[0], "shiftUid">) =>
      repo.recordSupplierPayment({ ...payment, shiftUid: payment.method === "cash" ? await deps.openShiftUid() : null }),
    ),
    createPurchaseOrder: guarded(repo.createPurchaseOrder),
    markOrdered: guarded(repo.markOrdered),
    cancelPurchaseOrder: guarded(repo.cancelPurchaseOrder),
    receivePo: guarded(repo.receivePo),
    postSupplierReturn: guarded(repo.postSupplierReturn),
  };
}

export type PurchasingActions = ReturnType<typeof createPurchasingActions>;
