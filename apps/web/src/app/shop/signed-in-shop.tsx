import { useMemo } from "react";
import { pageOfflineLock } from "../../staff/offline/page-lock";
import { BranchGate } from "../gates/branch-gate";
import type { AppServices } from "../services";
import { StaffGate } from "../staff-gate";
import { ShopGate } from "./shop-gate";

export interface SignedInShopProps {
  services: AppServices;
  tenantId: string;
  deviceId: string;
}

// The gates behind a signed-in shop: its database and sync, its branch, then its staff, who may sign
// in offline through the page's own lock unless the services hand one in.
export default function SignedInShop({ services, tenantId, deviceId }: SignedInShopProps) {
  const withLock = useMemo(() => ({ ...services, offlineLock: services.offlineLock ?? pageOfflineLock(services.pageLock ?? {}, services.desktop) }), [services]);
  return (
    <ShopGate replicas={services.replicas} tenantId={tenantId} deviceId={deviceId} boot={services.boot} offlineLock={withLock.offlineLock}>
      <BranchGate boot={services.boot}>
        <StaffGate services={withLock} />
      </BranchGate>
    </ShopGate>
  );
}
