// The branches route: this shop's branches over its database, and the cloud's device list when online.
import { useMemo } from "react";
import { useBranchesChanged } from "../../app/gates/branch-gate";
import { useShop } from "../../app/shop/shop-context";
import { useWriteGuard } from "../../app/use-staff-rights";
import { useSession } from "../../cloud/session/session-provider";
import { newUlid } from "../../common/ulid";
import { createBranchesController } from "../../staff/branches/branches-controller";
import { useNotifyLocalChange } from "../../sync/ui/sync-context";
import { BranchesView } from "./branches-view";

export default function BranchesScreen() {
  const { handle, tenantId, deviceId } = useShop();
  const { state, client } = useSession();
  const notifyLocalChange = useNotifyLocalChange();
  const guard = useWriteGuard();
  const branchesChanged = useBranchesChanged();
  const controller = useMemo(
    () =>
      createBranchesController({
        db: handle.driver,
        tenantId,
        deviceId,
        accountUid: state.accountUid,
        now: () => new Date().toISOString(),
        newUid: () => newUlid(),
        cloudDevices: async () => (await client.branches.devices()).devices.filter((d) => !d.revoked),
        guard,
        afterWrite: () => {
          notifyLocalChange();
          branchesChanged();
        },
      }),
    [handle, tenantId, deviceId, state.accountUid, client, notifyLocalChange, branchesChanged, guard],
  );
  return <BranchesView controller={controller} />;
}
