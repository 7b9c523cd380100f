import { useMemo } from "react";
import { useSession } from "../cloud/session/session-provider";
import { staffRights, type StaffRights } from "../staff/rights";

// The signed-in staff member's rights in the signed-in shop.
export function useStaffRights(): StaffRights {
  const { state } = useSession();
  return useMemo(() => staffRights(state.staff, { tenantId: state.tenantId }), [state.staff, state.tenantId]);
}
