import { createLastSaleSlot } from "../../receipts/last-sale";
import { useEffect, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../../cloud/session/session-provider";
import { useReplicaHandle } from "../../local-db/hooks";
import { loadPairedHubRoute } from "../../lan/hub-route";
import { createOnlineOrderLinks } from "../../sales/posting/online-order-links";
import { SyncProvider } from "../../sync/ui/sync-provider";
import type { ShopReplicas } from "../../local-db/shop-replicas";
import type { OfflineLock } from "../../staff/offline/offline-lock";
import type { BootMarks } from "../boot-marks";
import { FullScreen } from "../gates/full-screen";
import { LoadingScreen } from "../gates/loading-screen";
import { cachedLockoutMinutes } from "./cached-lockout";
import { OrderLinksRetry } from "./order-links-retry";
import { RulesWatch } from "./rules-watch";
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

// When the cloud cannot be reached, sync requests go to the newest paired LAN hub (desktop only).
const pairedHubRoute = () => loadPairedHubRoute();

// Opens the signed-in shop's database and keeps it in step with the cloud; the screens behind it
// read and write through it.
export function ShopGate({ replicas, tenantId, deviceId, boot, offlineLock, children }: ShopGateProps) {
  const { t } = useTranslation();
  const { handle, error } = useReplicaHandle(tenantId, deviceId, replicas);
  const { client } = useSession();
  useEffect(() => {
    if (!handle) return;
    boot.mark("replica");
    boot.noteStorage(handle.storage.mode);
  }, [handle, boot]);
  const shop = useMemo<OpenShop | null>(() => {
    if (!handle) return null;
    const orderLinks = createOnlineOrderLinks({
      db: handle.driver,
      sold: (orderUid, invoiceUid) => client.orders.sold(orderUid, { invoiceUid }),
    });
    return { tenantId, deviceId, handle, orderLinks, lastSale: createLastSaleSlot() };
  }, [handle, tenantId, deviceId, client]);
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
      <SyncProvider shop={shop} readLockoutMinutes={readLockoutMinutes} hub={pairedHubRoute}>
        <OrderLinksRetry links={shop.orderLinks} />
        <RulesWatch>{children}</RulesWatch>
      </SyncProvider>
    </ShopContext.Provider>
  );
}
