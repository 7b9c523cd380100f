// The reports' reads of what the shop holds, is owed and owes: stock on hand with its cost, batches near their
// expiry, customers' and suppliers' balances, charity vouchers and a day's shifts. Stored values that are not
// whole amounts stop the report with a ReportReadError naming the row, never a wrong figure.
import type { Row, StatementDriver } from "../statement-driver";
import { ALL_BRANCHES, andBranch } from "./branch";
import { batchBalancesMany } from "./batches";
import { chunks } from "./chunks";
import { customerFigures } from "./customers";
import { ReportReadError, whole, type ReportScope } from "./report-reads";
import { ledgerStockMany } from "./stock";
import { supplierBalances } from "./stock-writes/supplier-balances";

export interface HeldProduct {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string;
  /** Per base unit, in minor units. */
  readonly costPrice: number;
  readonly minimum: number;
  readonly qty: number;
}

export interface NearBatch {
  readonly productUid: string;
  readonly batchNumber: string;
  readonly expiryDate: string;
  readonly qty: number;
}

export interface Balance {
  readonly uid: string;
  readonly name: string;
  readonly amount: number;
}

export interface CharityLine {
  readonly partner: string;
  readonly method: string;
  readonly amount: number;
  readonly count: number;
}

export interface DayShift {
  readonly uid: string;
  readonly staffName: string;
  readonly openedAt: string;
  readonly closedAt: string | null;
  readonly expectedCash: number | null;
  readonly closingCash: number | null;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

function finite(row: Row, column: string, what: string): number {
  const value = row[column];
  if (typeof value === "number" && Number.isFinite(value)) return value;
  throw new ReportReadError(`${what}: ${column} is not a number (${JSON.stringify(value) ?? "missing"})`);
}

const branchOf = (branchUid: string | null) => branchUid ?? ALL_BRANCHES;

/** Every live product with its stock at the branch (every branch for null), by Arabic name. */
export async function heldProducts(db: StatementDriver, tenantId: string, branchUid: string | null): Promise<HeldProduct[]> {
  const rows = await db.all(
    `SELECT "uid", "name_ar", "name_en", "cost_price", "min_stock" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `ORDER BY "name_ar", "uid"`,
    [tenantId],
  );
  const stock = new Map<string, number>();
  for (const part of chunks(rows.map((row) => text(row.uid)))) {
    for (const [uid, qty] of await ledgerStockMany(db, tenantId, branchOf(branchUid), part)) stock.set(uid, qty);
  }
  return rows.map((row) => {
    const uid = text(row.uid);
    const what = `product ${uid}`;
    return {
      uid,
      nameAr: text(row.name_ar),
      nameEn: text(row.name_en),
      costPrice: whole(row, "cost_price", what),
      minimum: finite(row, "min_stock", what),
      qty: stock.get(uid) ?? 0,
    };
  });
}

/** Batches that still hold stock and expire on or before the day given (already expired ones too), soonest first. */
export async function batchesExpiringBy(
  db: StatementDriver,
  tenantId: string,
  branchUid: string | null,
  productUids: readonly string[],
  lastDay: string,
): Promise<NearBatch[]> {
  const near: NearBatch[] = [];
  for (const part of chunks(productUids)) {
    for (const [productUid, batches] of await batchBalancesMany(db, tenantId, branchOf(branchUid), part)) {
      for (const batch of batches) {
        if (batch.qty > 0 && batch.expiryDate !== null && batch.expiryDate <= lastDay) {
          near.push({ productUid, batchNumber: batch.batchNumber, expiryDate: batch.expiryDate, qty: batch.qty });
        }
      }
    }
  }
  return near.sort((a, b) => (a.expiryDate < b.expiryDate ? -1 : a.expiryDate > b.expiryDate ? 1 : 0));
}

/** What each live customer owes, those who owe nothing left out, most first. */
export async function customerDebts(db: StatementDriver, tenantId: string): Promise<Balance[]> {
  const rows = await db.all(`SELECT "uid", "name", "phone" FROM "pos_customers" WHERE "tenant_id" = ? AND "deleted_at" IS NULL`, [tenantId]);
  const debts: Balance[] = [];
  for (const part of chunks(rows)) {
    const figures = await customerFigures(db, tenantId, part.map((row) => text(row.uid)));
    for (const row of part) {
      const uid = text(row.uid);
      const owed = figures.get(uid);
      // A customer whose sums cannot be read is named, not silently dropped from the total.
      if (!owed) throw new ReportReadError(`customer ${uid}: what they owe is not a whole amount`);
      if (owed.owed !== 0) debts.push({ uid, name: text(row.name) || text(row.phone), amount: owed.owed });
    }
  }
  return debts.sort((a, b) => b.amount - a.amount || (a.uid < b.uid ? -1 : 1));
}

/** What the shop owes each live supplier, those settled left out, most first. */
export async function supplierDebts(db: StatementDriver, tenantId: string): Promise<Balance[]> {
  const [rows, balances] = await Promise.all([
    db.all(`SELECT "uid", "name" FROM "suppliers" WHERE "tenant_id" = ? AND "deleted_at" IS NULL`, [tenantId]),
    supplierBalances(db, tenantId),
  ]);
  return rows
    .flatMap((row) => {
      const uid = text(row.uid);
      const balance = balances.get(uid)?.balance ?? 0;
      if (!Number.isSafeInteger(balance)) throw new ReportReadError(`supplier ${uid}: balance is not a whole amount`);
      return balance === 0 ? [] : [{ uid, name: text(row.name), amount: balance }];
    })
    .sort((a, b) => b.amount - a.amount || (a.uid < b.uid ? -1 : 1));
}

/** The period's round-up charity vouchers per partner and tender method. */
export async function charityVouchers(db: StatementDriver, scope: ReportScope): Promise<CharityLine[]> {
  const branch = andBranch("v", scope.branchUid);
  const rows = await db.all(
    `SELECT COALESCE(v."party_name", '') AS "partner", COALESCE(v."payment_method", '') AS "method", SUM(v."amount") AS "amount", ` +
      `COUNT(*) AS "n" FROM "vouchers" v WHERE v."tenant_id" = ? AND v."deleted_at" IS NULL AND v."type" = 'receipt' ` +
      `AND v."category" = 'sadaqah' AND v."party_type" = 'charity' AND v."created_at" >= ? AND v."created_at" < ?${branch.sql} ` +
      `GROUP BY 1, 2 ORDER BY 1, 3 DESC, 2`,
    [scope.tenantId, scope.from, scope.to, ...branch.args],
  );
  return rows.map((row) => {
    const what = `charity vouchers of ${text(row.partner)}`;
    return { partner: text(row.partner), method: text(row.method), amount: whole(row, "amount", what), count: whole(row, "n", what) };
  });
}

const wholeOrNull = (row: Row, column: string, what: string) => (row[column] === null ? null : whole(row, column, what));

/** The shifts opened within the period, in the order they opened. */
export async function periodShifts(db: StatementDriver, scope: ReportScope): Promise<DayShift[]> {
  const branch = andBranch("s", scope.branchUid);
  const rows = await db.all(
    `SELECT s."uid", COALESCE(u."name", '') AS "staff_name", s."opened_at", s."closed_at", s."expected_cash", s."closing_cash" ` +
      `FROM "shifts" s LEFT JOIN "staff_users" u ON u."uid" = s."staff_uid" AND u."tenant_id" = s."tenant_id" ` +
      `WHERE s."tenant_id" = ? AND s."deleted_at" IS NULL AND s."opened_at" >= ? AND s."opened_at" < ?${branch.sql} ` +
      `ORDER BY s."opened_at", s."uid"`,
    [scope.tenantId, scope.from, scope.to, ...branch.args],
  );
  return rows.map((row) => {
    const what = `shift ${text(row.uid)}`;
    return {
      uid: text(row.uid),
      staffName: text(row.staff_name),
      openedAt: text(row.opened_at),
      closedAt: typeof row.closed_at === "string" ? row.closed_at : null,
      expectedCash: wholeOrNull(row, "expected_cash", what),
      closingCash: wholeOrNull(row, "closing_cash", what),
    };
  });
}
