// The ledger as a stocktake line saw it when it was counted.
import { roundQuantity } from "../../../common/quantity";
import type { StatementDriver } from "../../statement-driver";
import { BOUNDARY, countedLedger } from "../ledger";
import { StocktakeHorizonError } from "./stock-errors";

export interface CountedLine {
  uid: string;
  product_uid: string;
  system_qty: number;
  counted_qty: number | null;
  counted_at: string | null;
  updated_at: string;
}

export interface CountingSession {
  uid: string;
  /** The session's branch: its own, else the main branch. */
  branch: string;
  completed_at: string | null;
}

/**
 * Stock at count: the session's own movements left out; once counted, only movements made by the count time,
 * except other stocktakes' corrections, which count when made before this session completed. When an adopted
 * checkpoint covers the count time the movements before it are summarised and the line must be counted again.
 */
export async function stockAtCount(
  tx: StatementDriver,
  tenantId: string,
  session: CountingSession,
  line: CountedLine,
): Promise<number> {
  if (line.counted_qty === null) return line.system_qty;
  const countTime = line.counted_at ?? line.updated_at;
  const ledger = countedLedger(tenantId, session.branch, [line.product_uid], {
    sql:
      `NOT (m."ref_type" IS 'stocktake' AND m."ref_uid" IS ?) AND (m."created_at" <= ? OR ` +
      `(m."ref_type" IS 'stocktake' AND (? IS NULL OR m."created_at" < ?)))`,
    params: [session.uid, countTime, session.completed_at, session.completed_at],
  });
  const row = await tx.get<{ qty: number; summarised: number }>(
    `${ledger.sql} SELECT TOTAL("qty") AS "qty", EXISTS (SELECT 1 FROM "stock_checkpoints" AS c WHERE c."tenant_id" = ? ` +
      `AND c."product_uid" = ? AND c."deleted_at" IS NULL AND COALESCE(c."branch_uid", c."tenant_id") = ? ` +
      `AND c."boundary_version" <= ${BOUNDARY} AND ${BOUNDARY} >= 0 AND c."covered_through" >= ?) AS "summarised" FROM "counted"`,
    [...ledger.params, tenantId, line.product_uid, session.branch, countTime],
  );
  if (row?.summarised) throw new StocktakeHorizonError(line.uid);
  return roundQuantity(row?.qty ?? 0);
}
