// The till_events row of a guard moment and its outbox "insert" event, stored together by the writer.
import type { GuardMoment } from "./guard-moments";

export const REASON_MAX_LENGTH = 200;

export interface TillEventContext {
  readonly uid: string;
  readonly tenantId: string;
  /** The device's branch. */
  readonly branchUid: string;
  readonly deviceUid: string;
  readonly staffUid: string | null;
  /** ISO-8601 UTC. */
  readonly now: string;
}

/** Column values in the table's declared order. */
export interface TillEventRow {
  readonly uid: string;
  readonly tenant_id: string;
  readonly branch_uid: string;
  readonly device_uid: string;
  readonly staff_uid: string | null;
  readonly kind: string;
  readonly occurred_at: string;
  readonly product_uid: string | null;
  readonly table_order_uid: string | null;
  readonly qty: number | null;
  readonly amount_minor: number | null;
  readonly currency: string | null;
  readonly reason: string | null;
  readonly created_at: string;
}

export function tillEventRow(moment: GuardMoment, context: TillEventContext): TillEventRow {
  // Counted in characters, so a cut never splits one.
  const reason = [...(moment.reason?.trim() ?? "")].slice(0, REASON_MAX_LENGTH).join("");
  return {
    uid: context.uid,
    tenant_id: context.tenantId,
    branch_uid: context.branchUid,
    device_uid: context.deviceUid,
    staff_uid: context.staffUid,
    kind: moment.kind,
    occurred_at: context.now,
    product_uid: moment.productUid ?? null,
    table_order_uid: moment.tableOrderUid ?? null,
    qty: moment.qty ?? null,
    amount_minor: moment.amount?.amount ?? null,
    currency: moment.amount?.currency ?? null,
    reason: reason === "" ? null : reason,
    created_at: context.now,
  };
}

export interface OutboxInsert {
  readonly uid: string;
  readonly table_name: "till_events";
  readonly action: "insert";
  readonly row_uid: string;
  /** The whole row, as JSON. */
  readonly payload: string;
  readonly created_at: string;
}

export function tillEventOutbox(row: TillEventRow, eventUid: string): OutboxInsert {
  return {
    uid: eventUid,
    table_name: "till_events",
    action: "insert",
    row_uid: row.uid,
    payload: JSON.stringify(row),
    created_at: row.created_at,
  };
}
