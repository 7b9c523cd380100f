// Transfers as this branch sees them: those it sent and those sent to it, with whether they were received.
import type { StatementDriver } from "../../statement-driver";
import { branchTest } from "../branch";
import { COUNT_ALL, counted } from "../counted";

export interface TransferSummary {
  readonly uid: string;
  readonly transferNumber: string;
  readonly fromBranchUid: string;
  readonly toBranchUid: string;
  /** The other branch: where an incoming transfer came from, where an outgoing one went. */
  readonly otherBranch: { readonly nameAr: string | null; readonly nameEn: string | null };
  readonly dispatchedAt: string;
  readonly itemCount: number;
  readonly qtyBase: number;
  /** When this shop holds a receipt of it; null while it is on the way. */
  readonly receivedAt: string | null;
  readonly incoming: boolean;
}

interface SummaryRow {
  uid: unknown;
  transfer_number: unknown;
  branch_uid: unknown;
  to_branch_uid: unknown;
  other_ar: unknown;
  other_en: unknown;
  dispatched_at: unknown;
  item_count: unknown;
  qty_base: unknown;
  received_at: unknown;
}

const textOr = (value: unknown): string | null => (typeof value === "string" ? value : null);

// A row another till wrote is checked before the screen sees it; one that does not fit is left out.
function summary(row: SummaryRow, branch: string): TransferSummary | null {
  const [uid, number, from, to, at] = [row.uid, row.transfer_number, row.branch_uid, row.to_branch_uid, row.dispatched_at].map(textOr);
  const itemCount = Number(row.item_count);
  const qtyBase = Number(row.qty_base);
  if (!uid || !number || !from || !to || !at || !Number.isFinite(qtyBase)) return null;
  return {
    uid,
    transferNumber: number,
    fromBranchUid: from,
    toBranchUid: to,
    otherBranch: { nameAr: textOr(row.other_ar), nameEn: textOr(row.other_en) },
    dispatchedAt: at,
    itemCount,
    qtyBase,
    receivedAt: textOr(row.received_at),
    incoming: to === branch,
  };
}

export interface TransferListing {
  readonly transfers: TransferSummary[];
  /** How many transfers the branch has, however many were read. */
  readonly total: number;
}

/** The branch's transfers, out and in, newest first: the first `limit`. */
export async function listTransfers(driver: StatementDriver, tenantId: string, branch: string, limit = 200): Promise<TransferListing> {
  const from = branchTest("t", branch);
  const found = counted(
    await driver.all(
      `SELECT t."uid", t."transfer_number", t."branch_uid", t."to_branch_uid", t."dispatched_at", ` +
        `o."name_ar" AS "other_ar", o."name_en" AS "other_en", ` +
        `(SELECT COUNT(DISTINCT i."product_uid") FROM "stock_transfer_items" AS i WHERE i."tenant_id" = t."tenant_id" AND i."transfer_uid" = t."uid") AS "item_count", ` +
        `(SELECT TOTAL(i."qty_base") FROM "stock_transfer_items" AS i WHERE i."tenant_id" = t."tenant_id" AND i."transfer_uid" = t."uid") AS "qty_base", ` +
        `(SELECT MIN(r."received_at") FROM "stock_transfer_receipts" AS r WHERE r."tenant_id" = t."tenant_id" AND r."transfer_uid" = t."uid") AS "received_at", ` +
        `${COUNT_ALL} FROM "stock_transfers" AS t ` +
        `LEFT JOIN "branches" AS o ON o."tenant_id" = t."tenant_id" ` +
        `AND o."uid" = CASE WHEN t."to_branch_uid" = ? THEN t."branch_uid" ELSE t."to_branch_uid" END ` +
        `WHERE t."tenant_id" = ? AND (${from.sql} OR t."to_branch_uid" = ?) ORDER BY t."dispatched_at" DESC, t."uid" DESC LIMIT ?`,
      [branch, tenantId, ...from.params, branch, limit],
    ),
  );
  return { transfers: found.rows.flatMap((row) => summary(row as unknown as SummaryRow, branch) ?? []), total: found.total };
}
