// The shifts of the shop database: reading them with their live figures, opening, closing and approving
// a difference. Every write is one transaction with its outbox event; a close or approval changes the row
// only while its status still allows it, so two tills racing leave exactly one result.
import { resolveDeviceBranch } from "../local-db/repository/branch";
import { attestationCandidates, approvalCovered } from "../sync/attestations";
import type { Money } from "../common/money";
import { readShopSettings } from "../sales/shop-settings";
import type { TaxRule } from "../sales/totals";
import { readStoreSettings } from "../receipts/store-settings";
import { mayCloseShift, mayOpenShift, mayReadShift } from "../staff/shifts";
import type { StaffMember } from "../staff/rights";
import { closePolicyOf, exceedsThreshold, varianceOf, type ClosePolicy } from "./close-policy";
import { breakdownMatches, type CountBreakdown } from "./count-breakdown";
import type { ShiftSnapshot } from "./movements";
import { guardedUpdateWithEvent, insertWithEvent, type EventScope } from "./row-events";
import type { ShiftContext } from "./shift-context";
import { refusalAsResult, refused, ShiftRefusal, type ShiftResult } from "./shift-error";
import {
  currentShiftOf,
  openShiftsOf,
  pendingApprovalShifts,
  shiftByUidOf,
  shiftRows,
} from "./shift-reads";
import { reportFigures, reportReads, type ShiftReportFigures } from "./shift-report-figures";
import { heldCartCount, shiftSales, shiftSnapshot as snapshotOf } from "./shift-snapshot";
import type { ShiftView } from "./shift-view";

export interface CloseRequest {
  readonly shift: ShiftView;
  readonly countedCash: Money;
  readonly actorRole: string | null;
  readonly varianceNote?: string | null;
  readonly countBreakdown?: CountBreakdown | null;
}

export interface CloseOutcome {
  readonly shiftUid: string;
  readonly expected: number;
  readonly counted: number;
  readonly snapshot: ShiftSnapshot;
  readonly varianceNote: string | null;
}

export interface ShiftHistory {
  readonly shifts: readonly ShiftView[];
  /** How many shifts the reader may see, however many were read. */
  readonly total: number;
  /** The reader sees only the shifts they opened. */
  readonly ownOnly: boolean;
}

const scopeOf = (context: ShiftContext): EventScope => ({
  tenantId: context.tenantId,
  newId: context.newId,
  at: context.now().toISOString(),
});

async function readSettings(context: ShiftContext): Promise<{ policy: ClosePolicy; tax: TaxRule }> {
  const values = await readStoreSettings(context.db, context.tenantId);
  const settings = readShopSettings(values, context.currency === "SAR" ? "SA" : "EG");
  return { policy: closePolicyOf(values, context.currency), tax: settings?.tax ?? { ratePercent: 0, inclusive: false } };
}

export const closePolicy = async (context: ShiftContext): Promise<ClosePolicy> => (await readSettings(context)).policy;

export const currentShift = (c: ShiftContext) => currentShiftOf(c.db, c.tenantId, c.deviceId);
/** The shift each sale and return of this till is posted into: the newest open one, or none. */
export const currentShiftUid = async (c: Pick<ShiftContext, "db" | "tenantId" | "deviceId">): Promise<string | null> =>
  (await currentShiftOf(c.db, c.tenantId, c.deviceId))?.uid ?? null;
export const openShifts = (c: ShiftContext) => openShiftsOf(c.db, c.tenantId, c.deviceId);
export const shiftByUid = (c: ShiftContext, uid: string) => shiftByUidOf(c.db, c.tenantId, uid);
export const shiftSnapshot = (c: ShiftContext, shift: ShiftView) => snapshotOf(c.db, c, shift);

/**
 * The shop's shifts newest first; an open one shows its live sales in place of its stored zeros. A reader
 * whose right covers only their own shifts gets only those.
 */
export async function shiftHistory(
  context: ShiftContext,
  { limit = 30, from = null, toExclusive = null, reader = null }: {
    limit?: number;
    from?: string | null;
    toExclusive?: string | null;
    reader?: StaffMember | null;
  } = {},
): Promise<ShiftHistory> {
  const options = { tenantId: context.tenantId, now: context.now() };
  const ownOnly = reader !== null && !mayReadShift(reader, null, options);
  if (ownOnly && !mayReadShift(reader, reader.uid, options)) return { shifts: [], total: 0, ownOnly };
  const { shifts: rows, total } = await shiftRows(context.db, context.tenantId, { limit, from, toExclusive, ownerUid: ownOnly ? reader.uid : null });
  const shifts = await Promise.all(
    rows.map(async (shift) => {
      if (shift.status !== "open") return shift;
      const sales = await shiftSales(context.db, context.tenantId, shift.uid);
      return { ...shift, totalSales: sales.salesTotal, totalInvoices: sales.invoiceCount };
    }),
  );
  return { shifts, total, ownOnly };
}

export async function openShift(context: ShiftContext, openingCash: Money, role: string | null): Promise<ShiftResult<ShiftView>> {
  const staffUid = context.staffUid;
  if (staffUid === null) return refused("NO_STAFF");
  if (!mayOpenShift(role, context.tenantId)) return refused("NOT_PERMITTED");
  if (openingCash.currency !== context.currency) return refused("CURRENCY_MISMATCH");
  if (!Number.isSafeInteger(openingCash.amount) || openingCash.amount < 0) return refused("NEGATIVE_CASH");
  const scope = scopeOf(context);
  const uid = context.newId();
  return refusalAsResult(() =>
    context.db.transaction(async (tx) => {
      if ((await openShiftsOf(tx, context.tenantId, context.deviceId)).length > 0) {
        throw new ShiftRefusal({ code: "ALREADY_OPEN" });
      }
      const branch = await resolveDeviceBranch(tx, context.tenantId, context.deviceId);
      await insertWithEvent(tx, scope, "shifts", {
        uid,
        tenant_id: context.tenantId,
        staff_uid: staffUid,
        opening_cash: openingCash.amount,
        closing_cash: null,
        expected_cash: null,
        total_sales: 0,
        total_invoices: 0,
        status: "open",
        opened_at: scope.at,
        device_uid: context.deviceId,
        branch_uid: branch,
        created_at: scope.at,
        updated_at: scope.at,
      });
      const opened = await shiftByUidOf(tx, context.tenantId, uid);
      if (!opened) throw new Error(`shift ${uid} was opened but cannot be read back`);
      return opened;
    }),
  );
}

export async function closeShift(context: ShiftContext, request: CloseRequest): Promise<ShiftResult<CloseOutcome>> {
  const { shift, countedCash } = request;
  if (!mayCloseShift(request.actorRole, context.tenantId)) return refused("NOT_PERMITTED");
  if (countedCash.currency !== context.currency) return refused("CURRENCY_MISMATCH");
  if (!Number.isSafeInteger(countedCash.amount) || countedCash.amount < 0) return refused("NEGATIVE_CASH");
  if (shift.status !== "open") return refused("NO_OPEN_SHIFT");

  const [snapshot, { policy }] = await Promise.all([shiftSnapshot(context, shift), readSettings(context)]);
  if (snapshot.heldOrders > 0) return refused("CART_HELD", snapshot.heldOrders);
  const counted = countedCash.amount;
  const note = request.varianceNote?.trim() ?? "";
  if (exceedsThreshold(varianceOf(counted, snapshot.expected), policy) && note === "") return refused("REASON_REQUIRED");
  const breakdown = request.countBreakdown ?? null;
  if (breakdown !== null && !breakdownMatches(breakdown, counted)) return refused("BREAKDOWN_INVALID");

  const scope = scopeOf(context);
  return refusalAsResult(() =>
    context.db.transaction(async (tx) => {
      const held = await heldCartCount(tx, context.tenantId, context.deviceId);
      if (held > 0) throw new ShiftRefusal({ code: "CART_HELD", heldCarts: held });
      const changed = await guardedUpdateWithEvent(
        tx,
        scope,
        "shifts",
        shift.uid,
        {
          closing_cash: counted,
          expected_cash: snapshot.expected,
          total_sales: snapshot.totals.salesTotal,
          total_invoices: snapshot.totals.invoiceCount,
          status: "closed",
          closed_at: scope.at,
          closed_by_staff_uid: context.staffUid,
          variance_note: note === "" ? null : note,
          count_breakdown: breakdown === null ? null : JSON.stringify(breakdown),
          updated_at: scope.at,
        },
        `"status" = 'open'`,
      );
      if (!changed) throw new ShiftRefusal({ code: "NO_OPEN_SHIFT" });
      return { shiftUid: shift.uid, expected: snapshot.expected, counted, snapshot, varianceNote: note === "" ? null : note };
    }),
  );
}

/**
 * Approves the difference of a closed shift. The approver must be allowed to close shifts and hold an
 * attestation of an online sign-in that covers this moment: an offline sign-in proves nothing to the cloud.
 */
export async function approveShiftVariance(
  context: ShiftContext,
  shiftUid: string,
  approver: { readonly role: string | null; readonly attestations: readonly string[] },
): Promise<ShiftResult<{ approvedAt: string }>> {
  const staffUid = context.staffUid;
  if (staffUid === null) return refused("NO_STAFF");
  const [shift, policy] = await Promise.all([shiftByUid(context, shiftUid), closePolicy(context)]);
  if (shift === null || shift.status !== "closed") return refused("NOT_CLOSED");
  if (shift.approvedAt !== null) return refused("ALREADY_APPROVED");
  if (shift.expectedCash === null || shift.closingCash === null) return refused("WITHIN_LIMIT");
  if (!exceedsThreshold(varianceOf(shift.closingCash, shift.expectedCash), policy)) return refused("WITHIN_LIMIT");
  if (!mayCloseShift(approver.role, context.tenantId)) return refused("NOT_PERMITTED");
  const now = context.now();
  const candidates = attestationCandidates(approver.attestations, context.tenantId, context.deviceId);
  if (!approvalCovered("shifts", staffUid, now.getTime(), candidates)) return refused("NEEDS_ONLINE_APPROVER");

  const scope = scopeOf(context);
  return refusalAsResult(() =>
    context.db.transaction(async (tx) => {
      const changed = await guardedUpdateWithEvent(
        tx,
        scope,
        "shifts",
        shiftUid,
        { approved_by_staff_uid: staffUid, approved_at: scope.at, updated_at: scope.at },
        `"status" IS NOT 'open' AND "approved_at" IS NULL`,
      );
      if (!changed) throw new ShiftRefusal({ code: "ALREADY_APPROVED" });
      return { approvedAt: scope.at };
    }),
  );
}

/** The shop's closed shifts whose difference waits for approval, newest close first. */
export async function shiftsAwaitingApproval(context: ShiftContext): Promise<readonly ShiftView[]> {
  return pendingApprovalShifts(context.db, context.tenantId, await closePolicy(context));
}

/** How many of the shop's shifts wait for a manager to approve their difference. */
export const pendingApprovals = async (context: ShiftContext): Promise<number> => (await shiftsAwaitingApproval(context)).length;

export type ShiftReportAnswer = { ok: true; figures: ShiftReportFigures } | { ok: false; error: "shift_not_closed" };

export async function shiftReport(context: ShiftContext, shiftUid: string): Promise<ShiftReportAnswer> {
  const shift = await shiftByUid(context, shiftUid);
  if (shift === null || shift.status !== "closed" || shift.closingCash === null || shift.expectedCash === null) {
    return { ok: false, error: "shift_not_closed" };
  }
  const closed = { ...shift, closingCash: shift.closingCash, expectedCash: shift.expectedCash };
  const [live, reads, { tax }] = await Promise.all([
    shiftSnapshot(context, shift),
    reportReads(context.db, context.tenantId, shiftUid),
    readSettings(context),
  ]);
  return { ok: true, figures: reportFigures(closed, live, reads, tax) };
}

