import { useEffect, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useReplicaHandle } from "../../local-db/hooks";
import { SyncProvider } from "../../sync/ui/sync-provider";
import type { ShopReplicas } from "../../local-db/shop-replicas";
import type { OfflineLock } from "../../staff/offline/offline-lock";
import type { BootMarks } from "../boot-marks";
import { FullScreen } from "../gates/full-screen";
import { LoadingScreen } from "../gates/loading-screen";
import { cachedLockoutMinutes } from "./cached-lockout";
import { ShopContext, type OpenShop } from "./shop-context";

interface ShopGateProps {
  replicas: ShopReplicas;
  tenantId: string;
  deviceId: string;
  boot: BootMarks;
  /** Where the shop's sign-in settings are cached; without it old sign-in attempts are kept. */
  offlineLock?: Pick<OfflineLock, "readPolicy">;
  children: ReactNode;
}

// Opens the signed-in shop's database and keeps it in step with the cloud; the screens behind it
// read and write through it.
export function ShopGate({ replicas, tenantId, deviceId, boot, offlineLock, children }: ShopGateProps) {
  const { t } = useTranslation();
  const { handle, error } = useReplicaHandle(tenantId, deviceId, replicas);
  useEffect(() => {
    if (!handle) return;
    boot.mark("replica");
    boot.noteStorage(handle.storage.mode);
  }, [handle, boot]);
  const shop = useMemo<OpenShop | null>(() => (handle ? { tenantId, deviceId, handle } : null), [handle, tenantId, deviceId]);
  // Stable, so the sync session is not started again on every drawing.
  const readLockoutMinutes = useMemo(() => offlineLock && cachedLockoutMinutes(offlineLock, tenantId), [offlineLock, tenantId]);
  if (error) {
    return (
      <FullScreen title={t("gates.databaseFailed")}>
        <pre dir="ltr" className="wn-detail">
          {error instanceof Error ? error.message : String(error)}
        </pre>
      </FullScreen>
    );
  }
  if (!shop) return <LoadingScreen />;
  return (
    <ShopContext.Provider value={shop}>
      <SyncProvider shop={shop} readLockoutMinutes={readLockoutMinutes}>
        {children}
      </SyncProvider>
    </ShopContext.Provider>
  );
}
