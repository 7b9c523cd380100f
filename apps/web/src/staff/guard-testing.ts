// Guards for tests: nobody signed in (every write allowed), or one staff member of a role.
import { writeGuard, type WriteGuard } from "./guard";

export const OPEN_GUARD: WriteGuard = writeGuard(() => ({ staff: null, tenantId: null }));

export const guardOf = (role: string, tenantId: string, uid = `staff-${role}`): WriteGuard =>
  writeGuard(() => ({ staff: { uid, role }, tenantId }));
