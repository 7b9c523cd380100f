import { BranchGate } from "../gates/branch-gate";
import type { AppServices } from "../services";
import { StaffGate } from "../staff-gate";
import { ShopGate } from "./shop-gate";

export interface SignedInShopProps {
  services: AppServices;
  tenantId: string;
  deviceId: string;
}

// The gates behind a signed-in shop: its database and sync, its branch, then its staff.
export default function SignedInShop({ services, tenantId, deviceId }: SignedInShopProps) {
  return (
    <ShopGate replicas={services.replicas} tenantId={tenantId} deviceId={deviceId} boot={services.boot} offlineLock={services.offlineLock}>
      <BranchGate boot={services.boot}>
        <StaffGate services={services} />
      </BranchGate>
    </ShopGate>
  );
}
