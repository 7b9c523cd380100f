// A shift as the till reads it, checked where it leaves the database.
import { logWarning } from "../common/log";
import type { Row } from "../local-db/statement-driver";
import { type CountBreakdown, readBreakdown } from "./count-breakdown";

export interface ShiftView {
  readonly uid: string;
  readonly staffUid: string;
  readonly deviceUid: string | null;
  readonly status: "open" | "closed";
  readonly openingCash: number;
  readonly closingCash: number | null;
  readonly expectedCash: number | null;
  readonly totalSales: number;
  readonly totalInvoices: number;
  readonly openedAt: string;
  readonly closedAt: string | null;
  readonly varianceNote: string | null;
  readonly closedByStaffUid: string | null;
  readonly countBreakdown: CountBreakdown | null;
  readonly approvedByStaffUid: string | null;
  readonly approvedAt: string | null;
}

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const whole = (value: unknown): number | null => (typeof value === "number" && Number.isSafeInteger(value) ? value : null);

/** The view of a shifts row; null, with a warning, when a figure or key it needs is not what it must be. */
export function readShiftRow(row: Row): ShiftView | null {
  const uid = text(row.uid);
  const staffUid = text(row.staff_uid);
  const openedAt = text(row.opened_at);
  const openingCash = whole(row.opening_cash);
  const totalSales = whole(row.total_sales);
  const totalInvoices = whole(row.total_invoices);
  const figureOrNull = (value: unknown) => (value === null ? null : whole(value));
  const closingCash = figureOrNull(row.closing_cash);
  const expectedCash = figureOrNull(row.expected_cash);
  if (
    uid === null ||
    staffUid === null ||
    openedAt === null ||
    openingCash === null ||
    totalSales === null ||
    totalInvoices === null ||
    (row.closing_cash !== null && closingCash === null) ||
    (row.expected_cash !== null && expectedCash === null)
  ) {
    logWarning(`shift ${String(row.uid)} is set aside: a figure or key of it cannot be read`);
    return null;
  }
  return {
    uid,
    staffUid,
    deviceUid: text(row.device_uid),
    status: row.status === "open" ? "open" : "closed",
    openingCash,
    closingCash,
    expectedCash,
    totalSales,
    totalInvoices,
    openedAt,
    closedAt: text(row.closed_at),
    varianceNote: text(row.variance_note),
    closedByStaffUid: text(row.closed_by_staff_uid),
    countBreakdown: readBreakdown(row.count_breakdown),
    approvedByStaffUid: text(row.approved_by_staff_uid),
    approvedAt: text(row.approved_at),
  };
}

export const readShiftRows = (rows: readonly Row[]): ShiftView[] =>
  rows.flatMap((row) => {
    const view = readShiftRow(row);
    return view ? [view] : [];
  });
