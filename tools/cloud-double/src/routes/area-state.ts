import type { Tenant } from "../world.js";

// What the cloud keeps for a shop outside its synced rows, saved with the world.
export interface AreaState {
  consent: Record<string, { whatsapp: boolean; sms: boolean; updatedAt: string }>;
  domains: { uid: string; hostname: string; status: "pending" | "verified" | "failed"; token: string }[];
  channelLinks: { uid: string; channel: string; handle: string; linkedAt: string }[];
  linkCodes: { code: string; channel: string; expiresAt: string }[];
  receiptLinks: { token: string; invoiceUid: string; expiresAt: string }[];
  memory: { uid: string; text: string; createdAt: string }[];
  conversations: { uid: string; title: string; updatedAt: string; messages: { uid: string; role: "user" | "assistant"; text: string; at: string }[] }[];
  agents: { uid: string; name: string; purpose: string; createdAt: string; grants: string[] }[];
  settings: Record<string, unknown>;
  passkeys: { uid: string; staffUid: string; label: string; createdAt: string; lastUsedAt: string | null }[];
  egsUnits: Record<string, unknown>[];
  zatcaSubmissions: Record<string, unknown>[];
  /** Each EGS unit's chain: its last ICV and that document's hash, moved on by issued and submitted invoices. */
  zatcaChains: Record<string, { icv: number; hash: string }>;
  /** The stamp key sealed for each EGS unit, released again on each request. */
  zatcaStampKeys: Record<string, { privateKeyPkcs8: string; certificatePem: string }>;
  etaDevices: Record<string, unknown>[];
  etaInvoices: Record<string, unknown>[];
  taxpayer: Record<string, unknown> | null;
  uploads: { uploadUid: string; kind: "media" | "logo"; bytes: number; completed: boolean }[];
  // Codes sent to staff (sign-in second step, the owner's PIN reset), by purpose and staff uid.
  staffCodes: Record<string, { code: string; expiresAt: number }>;
  scanAndGo: { basketUid: string; code: string; items: { barcode: string; quantity: number }[]; total: number; invoiceUid: string | null }[];
}

export function emptyAreas(): AreaState {
  return {
    consent: {},
    domains: [],
    channelLinks: [],
    linkCodes: [],
    receiptLinks: [],
    memory: [],
    conversations: [],
    agents: [],
    settings: { enabled: true, language: "ar", dailyBrief: false, dailySummary: { enabled: false, sendAt: "22:00", channel: "whatsapp" }, weeklyGuard: { enabled: false, weekday: 6, channel: "whatsapp" }, authMethods: { password: true, otp: true, passkey: false } },
    passkeys: [],
    egsUnits: [],
    zatcaSubmissions: [],
    zatcaChains: {},
    zatcaStampKeys: {},
    etaDevices: [],
    etaInvoices: [],
    taxpayer: null,
    uploads: [],
    staffCodes: {},
    scanAndGo: [],
  };
}

/** The shop's area state; worlds saved before it existed get an empty one. */
export function areasOf(tenant: Tenant): AreaState {
  tenant.areas = { ...emptyAreas(), ...tenant.areas };
  return tenant.areas;
}
