import { useMemo, useRef } from "react";
import { useSession } from "../cloud/session/session-provider";
import { actionRights, type ActionRights } from "../staff/actions";
import { writeGuard, type WriteGuard } from "../staff/guard";
import { staffRights, type StaffRights } from "../staff/rights";

// The signed-in staff member's rights in the signed-in shop.
export function useStaffRights(): StaffRights {
  const { state } = useSession();
  return useMemo(() => staffRights(state.staff, { tenantId: state.tenantId }), [state.staff, state.tenantId]);
}

/** Which writes the screens offer to the signed-in staff member. */
export function useActionRights(): ActionRights {
  const { state } = useSession();
  return useMemo(() => actionRights(state.staff, { tenantId: state.tenantId }), [state.staff, state.tenantId]);
}

/** The guard a screen's writes ask: it reads whoever is signed in at the moment of the write. */
export function useWriteGuard(): WriteGuard {
  const { state } = useSession();
  const latest = useRef(state);
  latest.current = state;
  return useMemo(() => writeGuard(() => ({ staff: latest.current.staff, tenantId: latest.current.tenantId })), []);
}
