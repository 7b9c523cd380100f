// The selling screen's binding to its selling session: one controller per shop database and settings,
// started on mount and disposed on unmount; the screen reads its snapshot and calls its operations. The
// objects in the dependency list (settings, stock reads, layouts) are to be kept stable by the caller: a new
// one starts a new session.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { createSellingController, type SellingController, type SellingDeps } from "./selling-controller";
import type { SellingState } from "./selling-state";

const nothing = () => () => undefined;

export type SellingSession<S> = SellingState<S> & { readonly controller: SellingController<S> };

/** The session, or null for the moment before the controller exists. */
export function useCart<S>(deps: SellingDeps<S>): SellingSession<S> | null {
  const latest = useRef(deps);
  latest.current = deps;
  const [controller, setController] = useState<SellingController<S> | null>(null);
  const { db, tenantId, branchUid, deviceUid, settings, stock, scaleLayouts } = deps;

  useEffect(() => {
    const made = createSellingController<S>({
      ...latest.current,
      // The screen may pass new callbacks on every render; the session always calls the latest.
      attested: (staffUid) => latest.current.attested(staffUid),
      postSale: (handoff) => latest.current.postSale(handoff),
    });
    setController(made);
    void made.start();
    return () => made.dispose();
  }, [db, tenantId, branchUid, deviceUid, settings, stock, scaleLayouts]);

  useEffect(() => controller?.setStaff(deps.staff), [controller, deps.staff]);
  useEffect(() => controller?.setLanguage(deps.language), [controller, deps.language]);

  const state = useSyncExternalStore(controller?.subscribe ?? nothing, () => controller?.getState() ?? null);
  return controller && state ? { ...state, controller } : null;
}
