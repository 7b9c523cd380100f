import { can } from "./can";
import { roleGrants } from "./roles";
import type { StaffMember } from "./rights";

export interface ShiftReadOptions {
  tenantId?: string | null;
  now?: Date;
}

// A staff member whose grant is scoped "own" reads only the shifts they
// opened; with no one signed in every shift is readable.
export function mayReadShift(
  staff: StaffMember | null | undefined,
  shiftOwnerUid: string | null | undefined,
  options: ShiftReadOptions = {},
): boolean {
  if (!staff) return true;
  const ownerId = staff.uid === shiftOwnerUid ? staff.uid : undefined;
  return can(roleGrants(staff.role), "shifts:read", { ...options, ownerId });
}

export function mayOpenShift(role: string | null | undefined, tenantId: string | null | undefined): boolean {
  return can(roleGrants(role), "shifts:open", { tenantId });
}

export function mayCloseShift(role: string | null | undefined, tenantId: string | null | undefined): boolean {
  return can(roleGrants(role), "shifts:close", { tenantId });
}
