// Checks the shop's rules on this till: after each sale (the selling screen tells it), after each good sync
// cycle and hourly. Alerts it writes are pushed by the next sync cycle.
import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode } from "react";
import { useSession } from "../../cloud/session/session-provider";
import { newUlid } from "../../common/ulid";
import { resolveDeviceBranch } from "../../local-db/repository/branch";
import { createRulesChecker } from "../../shop-rules/rules-checker";
import { createRulesRunner } from "../../shop-rules/rules-runner";
import { realScheduler } from "../../sync/engine/scheduler";
import { useNotifyLocalChange, useSyncStatus } from "../../sync/ui/sync-context";
import { useShop } from "./shop-context";

const RulesCheckContext = createContext<() => void>(() => undefined);

/** Asks for a check of the shop's rules; a sale calls it once posted. */
export const useRulesCheck = () => useContext(RulesCheckContext);

export function RulesWatch({ children }: { children: ReactNode }) {
  const { handle, tenantId, deviceId } = useShop();
  const { state } = useSession();
  const notifyLocalChange = useNotifyLocalChange();
  const staff = useRef<string | null>(null);
  staff.current = state.staff?.uid ?? null;
  const told = useRef(notifyLocalChange);
  told.current = notifyLocalChange;
  const runner = useMemo(() => {
    const db = handle.driver;
    // The branch is read at each check: this till may be bound to another meanwhile.
    const check = async () =>
      createRulesChecker({
        db,
        tenantId,
        branchUid: await resolveDeviceBranch(db, tenantId, deviceId),
        deviceId,
        staffUid: () => staff.current,
        now: () => new Date(),
        newUid: () => newUlid(),
      }).check();
    return createRulesRunner({ check, scheduler: realScheduler, onAlerts: () => told.current() });
  }, [handle, tenantId, deviceId]);
  useEffect(() => {
    runner.start();
    return () => runner.stop();
  }, [runner]);
  const lastSyncedAt = useSyncStatus().status.lastSyncedAt;
  useEffect(() => {
    if (lastSyncedAt !== null) void runner.run();
  }, [runner, lastSyncedAt]);
  const afterSale = useMemo(() => () => void runner.run(), [runner]);
  return <RulesCheckContext.Provider value={afterSale}>{children}</RulesCheckContext.Provider>;
}
