// Which staff attestation vouches for the staff columns of a pushed row, and
// the push body's attestations list.
import { readAttestation, type Attestation } from "../cloud/claims";
import type { Payload, PushEvent } from "./events";

/** An attestation counts this long before its issue and after its expiry (clock drift between devices). */
export const ATTESTATION_SLACK_MS = 900_000;
export const MAX_ATTESTATIONS_PER_PUSH = 64;

type StaffColumn = readonly [column: string, timeColumns: readonly string[]];

const CREATED: readonly string[] = ["created_at"];
const byCreator: readonly StaffColumn[] = [["staff_uid", CREATED]];
const byEditor: readonly StaffColumn[] = [
  ["deleted_by_staff_uid", ["deleted_at"]],
  ["updated_by_staff_uid", ["updated_at"]],
];

/** Per table, its staff columns in the order they are tried, each with its time columns. */
export const STAFF_COLUMNS: Readonly<Record<string, readonly StaffColumn[]>> = {
  shifts: [
    ["approved_by_staff_uid", ["approved_at"]],
    ["closed_by_staff_uid", ["closed_at"]],
    ["staff_uid", ["opened_at"]],
  ],
  invoices: [
    ["approved_by_staff_uid", ["updated_at", "sold_at"]],
    ["staff_uid", ["sold_at", "created_at"]],
  ],
  invoice_items: [["approved_by_staff_uid", ["created_at", "updated_at"]]],
  ...Object.fromEntries(
    [
      "returns", "vouchers", "stock_movements", "loyalty_transactions", "stored_value_ledger", "till_events",
      "shop_rule_alerts",
    ].map((table) => [table, byCreator]),
  ),
  expenses: [...byEditor, ["staff_uid", CREATED]],
  ...Object.fromEntries(
    [
      "products", "categories", "product_units", "pos_customers", "suppliers", "discounts", "coupons",
      "product_recipe_items", "kitchen_stations",
    ].map((table) => [table, byEditor]),
  ),
  staff_pay_terms: [["set_by_staff_uid", CREATED]],
  staff_pay_events: [["recorded_by_staff_uid", CREATED]],
  held_orders: [["staff_uid", ["updated_at", "created_at"]]],
  quotations: [["staff_uid", ["updated_at", "created_at"]]],
  stocktakes: [["staff_uid", ["started_at", "created_at"]]],
  purchase_receipts: [["received_by_staff_uid", ["received_at", "created_at"]]],
  supplier_returns: [["returned_by_staff_uid", ["returned_at", "created_at"]]],
  staff_sessions: [["staff_uid", ["started_at"]]],
  stock_transfers: [["staff_uid", ["dispatched_at", "created_at"]]],
  stock_transfer_receipts: [["staff_uid", ["received_at", "created_at"]]],
  guard_report_views: [["staff_uid", ["viewed_at", "created_at"]]],
  staff_attendance: [
    ["recorded_by_staff_uid", CREATED],
    ["staff_uid", CREATED],
  ],
  shop_rules: [
    ["updated_by_staff_uid", ["updated_at"]],
    ["created_by_staff_uid", CREATED],
  ],
};

/** Rows vouched for by any staff member's attestation, whatever their staff columns say. */
const KIND_RULES: Readonly<Record<string, { matches: (payload: Payload) => boolean; timeColumns: readonly string[] }>> = {
  store_settings: { matches: (payload) => payload.key === "staff.roster", timeColumns: ["updated_at", "created_at"] },
};

/** Milliseconds of the first time column that holds a finite number or a date text. */
export function rowTime(payload: Payload, timeColumns: readonly string[]): number | null {
  for (const column of timeColumns) {
    const value = payload[column];
    if (typeof value === "number" && Number.isFinite(value)) return value;
    if (typeof value === "string" && value !== "") {
      const time = Date.parse(value);
      if (!Number.isNaN(time)) return time;
    }
  }
  return null;
}

const windowHolds = (a: Attestation, time: number) =>
  a.issuedAt - ATTESTATION_SLACK_MS <= time && time <= a.expiresAt + ATTESTATION_SLACK_MS;

// One issued at or before the moment beats one issued after it; of those before, the
// latest wins; of those after, the earliest.
function better(a: Attestation, b: Attestation, time: number): Attestation {
  const aBefore = a.issuedAt <= time;
  const bBefore = b.issuedAt <= time;
  if (aBefore !== bBefore) return aBefore ? a : b;
  if (aBefore) return b.issuedAt > a.issuedAt ? b : a;
  return b.issuedAt < a.issuedAt ? b : a;
}

/** The attestation that vouches for a row of the table, or null. */
export function coveringAttestation(
  tableName: string,
  payload: Payload,
  candidates: readonly Attestation[],
): Attestation | null {
  for (const [column, timeColumns] of STAFF_COLUMNS[tableName] ?? []) {
    const staff = payload[column];
    if (typeof staff !== "string" || staff === "") continue;
    const time = rowTime(payload, timeColumns);
    if (time === null) continue;
    const fitting = candidates.filter((a) => a.stf === staff && windowHolds(a, time));
    if (fitting.length > 0) return fitting.reduce((best, a) => better(best, a, time));
  }
  const kind = KIND_RULES[tableName];
  if (!kind?.matches(payload)) return null;
  const time = rowTime(payload, kind.timeColumns);
  if (time === null) return null;
  const fitting = candidates.filter((a) => windowHolds(a, time));
  return fitting.length === 0 ? null : fitting.reduce((newest, a) => (a.issuedAt > newest.issuedAt ? a : newest));
}

/** The stored tokens that can vouch for this shop's rows on this device. */
export function attestationCandidates(tokens: readonly string[], tenantId: string, deviceUid: string): Attestation[] {
  return tokens
    .map(readAttestation)
    .filter((a): a is Attestation => a !== null && a.ten === tenantId && a.dev === deviceUid);
}

export interface AttestedPush {
  events: PushEvent[];
  attestations?: string[];
}

/** Marks each event with the session vouching for it and gathers those tokens, at most 64. */
export function attachAttestations(events: readonly PushEvent[], candidates: readonly Attestation[]): AttestedPush {
  const included = new Map<string, Attestation>();
  const sessions = new Set<string>();
  const marked = events.map((event): PushEvent => {
    const { attestedSession: _, ...plain } = event;
    if (event.action === "delete") return plain;
    const covering = coveringAttestation(event.tableName, event.payload, candidates);
    if (!covering) return plain;
    if (!included.has(covering.token)) {
      if (included.size >= MAX_ATTESTATIONS_PER_PUSH) {
        return sessions.has(covering.ses) ? { ...plain, attestedSession: covering.ses } : plain;
      }
      included.set(covering.token, covering);
      sessions.add(covering.ses);
    }
    return { ...plain, attestedSession: covering.ses };
  });
  return included.size === 0 ? { events: marked } : { events: marked, attestations: [...included.keys()] };
}

/** Whether a stored attestation of the approving staff member covers a moment, for the selling screen's approvals. */
export function approvalCovered(
  tableName: string,
  staffUid: string,
  moment: number,
  candidates: readonly Attestation[],
): boolean {
  const column = tableName === "vouchers" ? "staff_uid" : "approved_by_staff_uid";
  const entry = (STAFF_COLUMNS[tableName] ?? []).find(([name]) => name === column);
  const firstTime = entry?.[1][0];
  if (firstTime === undefined) return false;
  return coveringAttestation(tableName, { [column]: staffUid, [firstTime]: moment }, candidates) !== null;
}
