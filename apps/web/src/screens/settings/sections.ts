// The settings sections in the order the screen lists them, each with the role permission it needs.
import { can } from "../../staff/can";
import { roleGrants } from "../../staff/roles";

export const SETTINGS_SECTIONS = [
  { name: "store", permission: "settings:write" },
  { name: "language", permission: null },
  { name: "receipt", permission: "settings:write" },
  { name: "zatca", permission: "settings:write", country: "SA" },
  { name: "eta", permission: "settings:write", country: "EG" },
  { name: "staff", permission: "settings:write" },
  { name: "staff-auth", permission: "settings:write" },
  { name: "scale", permission: "settings:write" },
  { name: "devices", permission: "settings:read" },
  { name: "cashier-screen", permission: null },
  { name: "activity", permission: "settings:read" },
  { name: "payroll", permission: "payroll:manage" },
  { name: "account", permission: null },
  { name: "about", permission: null },
] as const satisfies readonly { name: string; permission: string | null; country?: string }[];

export type SectionName = (typeof SETTINGS_SECTIONS)[number]["name"];

export interface SectionAccess {
  readonly name: SectionName;
  readonly permitted: boolean;
}

/**
 * The sections the role sees, in order: none without "settings:read"; a section whose permission the
 * role lacks is listed as not permitted. The tax-authority sections belong to their country's shops.
 */
export function settingsSections(role: string | null | undefined, country: string | null, tenantId: string | null): SectionAccess[] {
  const grants = roleGrants(role);
  const context = { tenantId };
  if (!can(grants, "settings:read", context)) return [];
  return SETTINGS_SECTIONS.filter((section) => !("country" in section) || section.country === country).map((section) => ({
    name: section.name,
    permitted: section.permission === null || can(grants, section.permission, context),
  }));
}
