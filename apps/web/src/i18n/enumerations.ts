// Every enumerated value a screen shows, with the bundle key its texts live under. A screen names a value
// through `enumText`, never by putting the stored token on screen: a value the till does not know (a newer
// cloud's, a damaged row's) reads as "unknown" in the person's language. The values listed here are the
// ones the till itself writes or receives; a test walks them against every product language's bundle.
import type { TFunction } from "i18next";
import { REFUND_METHODS, RETURN_REASONS } from "../sales/returns/post-return";
import { GUARD_KINDS } from "../sales/guard-moments";
import { TENDER_METHODS } from "../sales/settlement";
import { STAFF_ROLES } from "../staff/roles";
import { SYNCED_TABLES } from "../local-db/replica-ddl.generated";
import { LIVE_KEYS } from "../sync/clashes";
import { SYNC_ACTIONS } from "../sync/events";

export interface Enumeration {
  /** Where the values are kept, for people reading this list. */
  readonly column: string;
  /** The bundle key under which each value has its text. */
  readonly key: string;
  readonly values: readonly string[];
  /** People may also type their own values here (expense categories): those are shown as typed. */
  readonly open?: true;
}

const enumeration = (column: string, key: string, values: readonly string[], open?: true): Enumeration =>
  open ? { column, key, values, open } : { column, key, values };

export const STOCK_REASONS = enumeration("stock_movements.reason", "stock.reasons", [
  "opening", "sale", "return", "purchase", "supplier_return", "transfer_out", "transfer_in", "stocktake",
  "count", "damaged", "lost", "found", "expiry", "manual", "other",
]);

export const INVOICE_STATUSES = enumeration("invoices.status", "invoices.statuses", [
  "completed", "partially_returned", "fully_returned", "voided",
]);

export const E_INVOICE_STATUSES = enumeration("invoices.zatca_status", "invoices.eInvoiceStatuses", [
  "pending", "reported", "cleared", "rejected",
]);

/** How money moved: a sale's tenders, payments on account, expenses and supplier payments. */
export const PAYMENT_METHODS = enumeration("payments.method", "payment.methods", [
  ...TENDER_METHODS, "bank_transfer", "transfer",
]);

export const REFUND_METHOD_NAMES = enumeration("returns.refund_method", "returns.methods", REFUND_METHODS);
export const RETURN_REASON_NAMES = enumeration("returns.reason", "returns.reasons", RETURN_REASONS);

/** Categories are typed by people; the till writes "payroll" itself for salaries paid. */
export const EXPENSE_CATEGORIES = enumeration("expenses.category", "expenses.categories", ["payroll"], true);

export const STOCKTAKE_STATUSES = enumeration("stocktake_sessions.status", "stock.stocktake.statuses", [
  "in_progress", "completed", "canceled",
]);

export const GIFT_CARD_STATUSES = enumeration("gift_cards.status", "payment.giftCard.statuses", ["active", "blocked", "cancelled"]);

export const STAFF_ROLE_NAMES = enumeration("staff.role", "settings.roles", ["owner", ...STAFF_ROLES]);

export const GUARD_KIND_NAMES = enumeration("guard_moments.kind", "reports.guardKinds", GUARD_KINDS);

export const PAYROLL_KINDS = enumeration("payroll_payments.kind", "settings.payroll.kinds", ["salary", "advance"]);

/** The records the activity log names, the till's own and the cloud's. */
export const ACTIVITY_TABLES = enumeration("activity.table", "settings.activity.tables", [
  "products", "categories", "coupons", "discounts", "pos_customers", "suppliers", "expenses",
]);

export const ACTIVITY_ACTIONS = enumeration("activity.action", "settings.activity.actions", [...SYNC_ACTIONS, "changed", "deleted"]);

// Why an e-invoicing onboarding step waits, or the proof that it is done.
export const WIZARD_REASONS = enumeration("e-invoicing step", "zatca.wizard.reasons", [
  "behind_facts", "behind_key", "behind_otp", "behind_checks", "behind_production", "unit_registered", "key_unreadable",
  "csr_missing", "key_sealed_on_server", "compliance_csid_issued", "samples_passed", "production_csid_issued", "unit_suspended",
  "other_action_pending", "vat_number_missing", "certificate_expired", "device_check_unavailable", "key_not_on_this_till",
  "key_lost", "certificate_not_on_this_till", "gate_and_device_ready",
]);

export const EGS_UNIT_STATUSES = enumeration("egs unit status", "zatca.wizard.unitStatuses", [
  "pending", "csr_generated", "compliance_csid_issued", "compliance_checks_passed", "active", "suspended", "retired",
]);

export const EGS_UNIT_ACTIONS = enumeration("egs unit next action", "zatca.wizard.waitingFor", [
  "register_unit", "generate_csr", "reonboard", "provide_otp", "run_compliance_checks", "request_production_csid", "resume_unit",
]);

// The shop's records as people call them, where sync speaks of a table.
export const SYNC_TABLE_NAMES = enumeration("sync event table", "sync.tables", SYNCED_TABLES);

export const SYNC_KEY_COLUMNS = enumeration("sync clash column", "sync.keyColumns", [...new Set(Object.values(LIVE_KEYS).flat())]);

// Why the cloud refused a sent change; "rejected" is what a refusal without a reason reads as.
export const SYNC_REFUSALS = enumeration("sync refusal", "sync.refusals", [
  "rejected", "event_id_missing", "table_name_invalid", "action_invalid", "row_uid_missing", "payload_not_object", "transfer_already_received",
]);

export const ENUMERATIONS: readonly Enumeration[] = [
  STOCK_REASONS, INVOICE_STATUSES, E_INVOICE_STATUSES, PAYMENT_METHODS, REFUND_METHOD_NAMES, RETURN_REASON_NAMES,
  EXPENSE_CATEGORIES, STOCKTAKE_STATUSES, GIFT_CARD_STATUSES, STAFF_ROLE_NAMES, GUARD_KIND_NAMES, PAYROLL_KINDS,
  ACTIVITY_TABLES, ACTIVITY_ACTIONS, WIZARD_REASONS, EGS_UNIT_STATUSES, EGS_UNIT_ACTIONS,
  SYNC_TABLE_NAMES, SYNC_KEY_COLUMNS, SYNC_REFUSALS,
];

/** A stored value as a person reads it in the interface language. */
export function enumText(t: TFunction, { key, values, open }: Enumeration, value: unknown): string {
  const token = typeof value === "string" ? value : "";
  if (values.includes(token)) return t(`${key}.${token}`);
  return open && token.trim() !== "" ? token : t("app.unknownValue");
}
