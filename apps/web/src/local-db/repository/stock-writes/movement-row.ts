// A stock movement as every stock write records it: where, by whom and when, with its reason and reference.
import type { RowValues } from "../write-list";
import { blankToNull, type WriteContext } from "./write-context";

export interface Movement extends RowValues {
  uid: string;
  product_uid: string;
  qty_delta: number;
  reason: string;
  batch_uid: string | null;
}

export function movementRow(
  context: WriteContext,
  at: string,
  branch: string,
  uid: string,
  fields: { productUid: string; unitUid?: string | null; qtyDelta: number; reason: string; refType?: string | null; refUid?: string | null; notes?: string | null; batchUid?: string | null },
): Movement {
  return {
    uid,
    tenant_id: context.tenantId,
    product_uid: fields.productUid,
    unit_uid: fields.unitUid ?? null,
    qty_delta: fields.qtyDelta,
    reason: fields.reason,
    ref_type: fields.refType ?? null,
    ref_uid: fields.refUid ?? null,
    device_uid: context.deviceId,
    staff_uid: context.staffUid ?? null,
    notes: blankToNull(fields.notes),
    batch_uid: fields.batchUid ?? null,
    created_at: at,
    branch_uid: branch,
  };
}
