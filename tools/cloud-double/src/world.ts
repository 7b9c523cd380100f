import { randomBytes } from "node:crypto";
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import type { AreaState } from "./routes/area-state.js";

// Everything the stand-in knows, as one plain JSON-able value: one model per
// shop (its staff, devices and event log) plus the accounts that sign in.
export interface Account {
  uid: string;
  email: string;
  phone: string | null;
  name: string;
  passwordHash: string;
  preferredLanguage: "ar" | "en";
  // Absent on accounts made before these flags existed: verified, one factor, phone settled.
  emailVerified?: boolean;
  secondFactor?: boolean;
  phoneVerificationRequired?: boolean;
}

// A code the stand-in "sent" (by e-mail or text message); tests read it through the control API.
export interface SentCode {
  to: string;
  purpose: "email_verification" | "otp" | "second_factor" | "phone";
  code: string;
  // For a second factor, the challenge it answers.
  challenge?: string;
  expiresAt: number;
}

export interface Membership {
  uid: string;
  accountUid: string;
  tenantUid: string;
  role: "owner" | "manager" | "accountant";
}

export interface StaffMember {
  uid: string;
  name: string;
  role: string;
  pinHash: string;
  isActive: boolean;
}

export interface StaffSession {
  uid: string;
  staffUid: string;
  deviceUid: string | null;
  startedAt: string;
  endedAt: string | null;
}

export type SyncAction = "insert" | "update" | "delete";

export interface SyncRecord {
  version: number;
  eventId: string;
  deviceUid: string;
  tableName: string;
  action: SyncAction;
  rowUid: string;
  payload: Record<string, unknown>;
  createdAt: string;
}

export interface Tenant {
  uid: string;
  name: string;
  country: "SA" | "EG";
  businessType: string;
  status: string;
  // Page origins that belong to this shop (its own till address).
  addresses?: string[];
  staffAuthSettings: Record<string, unknown>;
  staff: StaffMember[];
  staffSessions: StaffSession[];
  revokedDevices: string[];
  log: SyncRecord[];
  // Online orders of the shop's storefront; absent in worlds saved before there were any.
  orders?: OnlineOrder[];
  // What the shop's other cloud areas hold (domains, links, assistant memory, ...).
  areas?: AreaState;
}

export interface OnlineOrder {
  uid: string;
  status: string;
  invoiceUid: string | null;
  // What the inbox shows; orders seeded bare go without.
  customerName?: string;
  total?: number;
  items?: { name: string; quantity: number; price: number; productUid?: string; unitUid?: string }[];
  placedAt?: string;
  rejectReason?: string | null;
  paid?: boolean;
}

export interface RefreshGrant {
  sub: string;
  ten?: string;
  dev?: string;
  rol: string;
  expiresAt: number;
}

export interface Incident {
  uid: string;
  component: string;
  impact: string;
  messageAr: string;
  messageEn: string;
}

export interface Release {
  version: string;
  notes: string;
  pub_date: string;
  platforms: Record<string, { signature: string; url: string }>;
  // Offered whatever version the till runs, as a replayed or misconfigured endpoint would.
  anyVersion?: boolean;
}

export interface World {
  secret: string;
  accounts: Account[];
  memberships: Membership[];
  tenants: Tenant[];
  refreshGrants: Record<string, RefreshGrant>;
  incidents: Incident[];
  release: Release | null;
  codes: SentCode[];
}

export function emptyWorld(): World {
  return {
    secret: randomBytes(32).toString("hex"),
    accounts: [],
    memberships: [],
    tenants: [],
    refreshGrants: {},
    incidents: [],
    release: null,
    codes: [],
  };
}

export const DEFAULT_STAFF_AUTH_SETTINGS: Record<string, unknown> = {
  enabledMethods: ["pin"],
  defaultMethod: "pin",
  pinLength: 6,
  requireStrongPin: false,
  sessionIdleMinutes: 0,
  allowFastUserSwitch: true,
  requireSecondStep: false,
  offlineUnlockEnabled: true,
  offlineGraceHours: 72,
  maxFailedAttempts: 5,
  lockoutMinutes: 5,
};

export function loadWorld(path: string): World | null {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch {
    return null;
  }
  const value = JSON.parse(text) as World;
  return { ...emptyWorld(), ...value };
}

// Write the sibling and rename it over, so a killed demo never leaves half a file.
export function saveWorld(path: string, world: World): void {
  const temporary = `${path}.tmp`;
  writeFileSync(temporary, JSON.stringify(world));
  renameSync(temporary, path);
}
