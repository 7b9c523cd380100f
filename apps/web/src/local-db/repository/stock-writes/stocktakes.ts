// Stocktakes: a session over a scope of products at this branch, its counts, and the corrections it posts.
import { roundQuantity } from "../../../common/quantity";
import type { Row, SqlValue, StatementDriver } from "../../statement-driver";
import { resolveDeviceBranch } from "../branch";
import { COUNT_ALL, counted, type Counted } from "../counted";
import { countedLedger } from "../ledger";
import { selectColumns } from "../sql";
import { type RowValues, WriteList } from "../write-list";
import { StocktakeOtherBranchError, StocktakeOverlapError, StocktakeScopeEmptyError, StocktakeStateError } from "./stock-errors";
import { movementRow } from "./movement-row";
import { roundedStockSum } from "./rounded-stock-sum";
import { type CountedLine, type CountingSession, stockAtCount } from "./stocktake-ledger";
import { blankToNull, writeTools, type WriteContext } from "./write-context";

export type StocktakeScope =
  | { readonly kind: "all" }
  | { readonly kind: "category"; readonly categoryUid: string }
  | { readonly kind: "products"; readonly productUids: readonly string[] };

export type StocktakeStatus = "in_progress" | "completed" | "canceled";

/** A stored status read trimmed and in lower case; the British spelling of canceled counts too. */
export function stocktakeStatus(stored: unknown): StocktakeStatus | string {
  const text = typeof stored === "string" ? stored.trim().toLowerCase() : "";
  return text === "cancelled" ? "canceled" : text;
}

const LIVE_STOCKED = `"tenant_id" = ? AND "deleted_at" IS NULL AND "kind" IS NOT 'composite'`;

type ScopeProducts = { readonly select: string; readonly params: SqlValue[] };

/** The uids of the scope's products, never composite ones, before the rule on inactive products without stock. */
function scopeProducts(tenantId: string, scope: StocktakeScope): ScopeProducts {
  if (scope.kind === "all") return { select: `SELECT "uid" FROM "products" WHERE ${LIVE_STOCKED}`, params: [tenantId] };
  if (scope.kind === "category") {
    return {
      select:
        `SELECT "uid" FROM "products" WHERE ${LIVE_STOCKED} AND "category_uid" IN (WITH RECURSIVE "tree"("uid") AS ` +
        `(SELECT ? UNION SELECT c."uid" FROM "categories" AS c JOIN "tree" AS t ON c."parent_uid" = t."uid" ` +
        `WHERE c."tenant_id" = ? AND c."deleted_at" IS NULL) SELECT "uid" FROM "tree")`,
      params: [tenantId, scope.categoryUid, tenantId],
    };
  }
  // The chosen products go as one JSON text, however many: SQLite's limit on parameters never comes near.
  return {
    select: `SELECT "uid" FROM "products" WHERE ${LIVE_STOCKED} AND "uid" IN (SELECT "value" FROM json_each(?))`,
    params: [tenantId, JSON.stringify([...new Set(scope.productUids)])],
  };
}

const LINE_COLUMNS = ["tenant_id", "stocktake_uid", "product_uid", "system_qty", "counted_qty", "counted_at", "note", "created_at", "updated_at"];

/**
 * The session's lines as the database writes them itself: each product of the scope with its stock on hand at
 * the branch, by Arabic name then uid. "all" and "category" leave out inactive products without stock.
 */
function scopeLines(
  tenantId: string,
  branch: string,
  scope: { kind: StocktakeScope["kind"]; products: ScopeProducts },
  sessionUid: string,
  at: string,
): { sql: string; params: SqlValue[] } {
  const ledger = countedLedger(tenantId, branch, scope.products);
  const kept = scope.kind === "products" ? "1 = 1" : `p."is_active" = 1 OR s."qty" <> 0`;
  return {
    sql:
      `${ledger.sql}, "stock"("product_uid", "qty") AS (SELECT "product_uid", ${roundedStockSum(`TOTAL("qty")`)} FROM ` +
      `(SELECT "product_uid", NULL AS "qty" FROM "wanted" UNION ALL SELECT "product_uid", "qty" FROM "counted") GROUP BY "product_uid") ` +
      `SELECT ROW_NUMBER() OVER (ORDER BY p."name_ar", p."uid") - 1 AS "place", ? AS "tenant_id", ? AS "stocktake_uid", ` +
      `s."product_uid" AS "product_uid", s."qty" AS "system_qty", NULL AS "counted_qty", NULL AS "counted_at", NULL AS "note", ` +
      `? AS "created_at", ? AS "updated_at" FROM "stock" AS s JOIN "products" AS p ON p."tenant_id" = ? AND p."uid" = s."product_uid" ` +
      `WHERE ${kept}`,
    params: [...ledger.params, tenantId, sessionUid, at, at, tenantId],
  };
}

/** Products of the session that open sessions of the branch are counting too, one row per such session. */
const OVERLAP_SQL =
  `WITH "clashing" AS (SELECT s."uid" AS "session", i."product_uid" AS "product_uid" FROM "stocktake_items" AS i ` +
  `JOIN "stocktakes" AS s ON s."tenant_id" = i."tenant_id" AND s."uid" = i."stocktake_uid" ` +
  `WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL AND s."deleted_at" IS NULL AND s."uid" <> ? ` +
  `AND LOWER(TRIM(s."status")) = 'in_progress' AND COALESCE(s."branch_uid", s."tenant_id") = ? ` +
  `AND i."product_uid" IN (SELECT "product_uid" FROM "stocktake_items" WHERE "tenant_id" = ? AND "stocktake_uid" = ?)) ` +
  `SELECT DISTINCT "session", (SELECT COUNT(DISTINCT "product_uid") FROM "clashing") AS "products" FROM "clashing"`;

/**
 * Starts a session over the scope. The database writes the lines and their events itself, so a scope of
 * fifty thousand products costs a few statements; the checks read what was written, and a refusal rolls it all
 * back.
 */
export async function startStocktake(
  driver: StatementDriver,
  context: WriteContext,
  request: { scope: StocktakeScope; notes?: string | null; confirmOverlap?: boolean },
): Promise<Row & { uid: string }> {
  const { tenantId } = context;
  const { at, newId } = writeTools(context);
  return driver.transaction(async (tx) => {
    const products = scopeProducts(tenantId, request.scope);
    const [branch, candidates] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      tx.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM (${products.select})`, products.params),
    ]);
    const session = {
      uid: newId(),
      tenant_id: tenantId,
      status: "in_progress",
      started_at: at,
      completed_at: null,
      staff_uid: context.staffUid ?? null,
      notes: blankToNull(request.notes),
      created_at: at,
      updated_at: at,
      branch_uid: branch,
    };
    const writes = new WriteList(newId, at);
    writes.insert("stocktakes", session);
    const lines = scopeLines(tenantId, branch, { kind: request.scope.kind, products }, session.uid, at);
    // Ids for every candidate: the lines are those of them that are active or hold stock.
    writes.insertSelect("stocktake_items", LINE_COLUMNS, lines, candidates?.n ?? 0);
    const [, written, overlap] = await Promise.all([
      writes.send(tx),
      tx.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "stocktake_items" WHERE "tenant_id" = ? AND "stocktake_uid" = ?`, [tenantId, session.uid]),
      request.confirmOverlap ? [] : tx.all<{ session: string; products: number }>(OVERLAP_SQL, [tenantId, session.uid, branch, tenantId, session.uid]),
    ]);
    if (written?.n === 0 && request.scope.kind !== "all") throw new StocktakeScopeEmptyError();
    if (overlap.length > 0) throw new StocktakeOverlapError(overlap.map((row) => row.session).sort(), overlap[0]!.products);
    return session;
  });
}

type SessionRow = Row & { uid: string; status: string; branch_uid: string | null; tenant_id: string; completed_at: string | null; notes: string | null };
type LineRow = Row & CountedLine & { stocktake_uid: string; note: string | null };

const readSession = (tx: StatementDriver, tenantId: string, uid: string) =>
  tx.get<SessionRow>(`SELECT ${selectColumns("stocktakes")} FROM "stocktakes" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid]);

const readLine = (tx: StatementDriver, tenantId: string, uid: string) =>
  tx.get<LineRow>(`SELECT ${selectColumns("stocktake_items")} FROM "stocktake_items" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid]);

const countingSession = (session: SessionRow): CountingSession => ({
  uid: session.uid,
  branch: session.branch_uid ?? session.tenant_id,
  completed_at: session.completed_at,
});

export interface LineCount {
  countedQty: number | null;
  stockAtCount: number;
}

/** The line's count and the stock it is compared with; null for a line that does not exist. */
export async function getStocktakeCount(driver: StatementDriver, tenantId: string, lineUid: string): Promise<LineCount | null> {
  const line = await readLine(driver, tenantId, lineUid);
  const session = line && (await readSession(driver, tenantId, line.stocktake_uid));
  if (!line || !session) return null;
  return { countedQty: line.counted_qty, stockAtCount: await stockAtCount(driver, tenantId, countingSession(session), line) };
}

/** Sets (or clears, with null) a line's count; an unchanged count writes nothing unless a recount is asked for. */
export async function setCountedQty(
  driver: StatementDriver,
  context: WriteContext,
  lineUid: string,
  qty: number | null,
  { recount = false } = {},
): Promise<LineCount | null> {
  if (qty !== null && !(Number.isFinite(qty) && qty >= 0)) throw new RangeError(`a count must be a number from 0 up, got ${qty}`);
  const counted = qty === null ? null : roundQuantity(qty);
  const { tenantId } = context;
  const { at, newId } = writeTools(context);
  return driver.transaction(async (tx) => {
    const line = await readLine(tx, tenantId, lineUid);
    const session = line && (await readSession(tx, tenantId, line.stocktake_uid));
    if (!line || !session) return null;
    const status = stocktakeStatus(session.status);
    if (status !== "in_progress") throw new StocktakeStateError("stocktake_closed", `stocktake ${session.uid} is ${status}: its counts are closed`);
    let now = line;
    if (counted !== line.counted_qty || recount) {
      const set = { counted_qty: counted, counted_at: counted === null ? null : at, updated_at: at };
      now = { ...line, ...set };
      const writes = new WriteList(newId, at);
      writes.update("stocktake_items", tenantId, lineUid, set, now as RowValues);
      await writes.send(tx);
    }
    return { countedQty: now.counted_qty, stockAtCount: await stockAtCount(tx, tenantId, countingSession(session), now) };
  });
}

/** Writes a correction for every counted line that differs from the stock at its count; answers how many. */
export async function postStocktake(driver: StatementDriver, context: WriteContext, sessionUid: string): Promise<number> {
  const { tenantId } = context;
  const { at, newId } = writeTools(context);
  return driver.transaction(async (tx) => {
    const [branch, session, lines] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      readSession(tx, tenantId, sessionUid),
      tx.all<LineRow>(
        `SELECT ${selectColumns("stocktake_items")} FROM "stocktake_items" WHERE "tenant_id" = ? AND "stocktake_uid" = ? ` +
          `AND "deleted_at" IS NULL AND "counted_qty" IS NOT NULL ORDER BY "uid"`,
        [tenantId, sessionUid],
      ),
    ]);
    if (!session) throw new StocktakeStateError("stocktake_unknown", `unknown stocktake ${sessionUid}`);
    const status = stocktakeStatus(session.status);
    if (status !== "in_progress") throw new StocktakeStateError("stocktake_closed", `stocktake ${sessionUid} is already ${status}`);
    const counting = countingSession(session);
    if (counting.branch !== branch) throw new StocktakeOtherBranchError();
    const atCount = await Promise.all(lines.map((line) => stockAtCount(tx, tenantId, counting, line)));
    const writes = new WriteList(newId, at);
    let corrections = 0;
    lines.forEach((line, index) => {
      const delta = roundQuantity(line.counted_qty! - atCount[index]!);
      if (delta === 0) return;
      corrections += 1;
      writes.insert(
        "stock_movements",
        movementRow(context, at, counting.branch, newId(), {
          productUid: line.product_uid,
          qtyDelta: delta,
          reason: "stocktake",
          refType: "stocktake",
          refUid: sessionUid,
          notes: blankToNull(line.note) ?? blankToNull(session.notes),
        }),
      );
    });
    const set = { status: "completed", completed_at: at, updated_at: at };
    writes.guardedUpdate("stocktakes", tenantId, sessionUid, set, { sql: `"status" IS ?`, params: [session.status] }, { ...(session as RowValues), ...set }, () => new StocktakeStateError("stocktake_closed", `stocktake ${sessionUid} changed while posting`));
    await writes.send(tx);
    return corrections;
  });
}

/** An open session becomes canceled; any other is left as it is. */
export async function cancelStocktake(driver: StatementDriver, context: WriteContext, sessionUid: string): Promise<void> {
  const { at, newId } = writeTools(context);
  await driver.transaction(async (tx) => {
    const session = await readSession(tx, context.tenantId, sessionUid);
    if (!session || stocktakeStatus(session.status) !== "in_progress") return;
    const set = { status: "canceled", updated_at: at };
    const writes = new WriteList(newId, at);
    writes.update("stocktakes", context.tenantId, sessionUid, set, { ...(session as RowValues), ...set });
    await writes.send(tx);
  });
}

/** Sessions, newest start first: the first `limit`, and how many there are. */
export async function listStocktakes(driver: StatementDriver, tenantId: string, limit = 20): Promise<Counted> {
  return counted(
    await driver.all(
      `SELECT ${selectColumns("stocktakes")}, ${COUNT_ALL} FROM "stocktakes" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
        `ORDER BY "started_at" DESC, "uid" DESC LIMIT ?`,
      [tenantId, limit],
    ),
  );
}

export type StocktakeLine = LineRow & { name_ar: string; name_en: string | null; cost_price: number; barcode: string | null; sku: string | null };

/** A session's lines by the product's Arabic name, with what the screens show of the product. */
export async function listStocktakeLines(driver: StatementDriver, tenantId: string, sessionUid: string): Promise<StocktakeLine[]> {
  return driver.all(
    `SELECT ${selectColumns("stocktake_items", "i")}, COALESCE(p."name_ar", '') AS "name_ar", p."name_en" AS "name_en", ` +
      `COALESCE(p."cost_price", 0) AS "cost_price", p."barcode" AS "barcode", p."sku" AS "sku" FROM "stocktake_items" AS i ` +
      `LEFT JOIN "products" AS p ON p."tenant_id" = i."tenant_id" AND p."uid" = i."product_uid" ` +
      `WHERE i."tenant_id" = ? AND i."stocktake_uid" = ? AND i."deleted_at" IS NULL ORDER BY "name_ar", i."uid"`,
    [tenantId, sessionUid],
  );
}

export type ScanResolution =
  | { kind: "unknown" }
  | { kind: "outOfScope"; nameAr: string; nameEn: string | null }
  | { kind: "line"; lineUid: string; unitUid: string | null; factor: number; countedQty: number | null; stockAtCount: number };

/** What a scanned text names: a product by its barcode, a unit's barcode or its SKU, and that product's line. */
export async function resolveStocktakeScan(driver: StatementDriver, tenantId: string, sessionUid: string, scanned: string): Promise<ScanResolution> {
  const text = scanned.trim();
  if (text === "") return { kind: "unknown" };
  const match = await driver.get<{ uid: string; name_ar: string; name_en: string | null; unit_uid: string | null; factor: number | null }>(
    `SELECT * FROM (SELECT p."uid" AS "uid", p."name_ar" AS "name_ar", p."name_en" AS "name_en", NULL AS "unit_uid", 1 AS "factor", 1 AS "rank" ` +
      `FROM "products" AS p WHERE p."tenant_id" = ? AND p."deleted_at" IS NULL AND p."barcode" = ? ` +
      `UNION ALL SELECT p."uid", p."name_ar", p."name_en", u."uid", u."conversion_factor", 2 FROM "product_units" AS u ` +
      `JOIN "products" AS p ON p."tenant_id" = u."tenant_id" AND p."uid" = u."product_uid" AND p."deleted_at" IS NULL ` +
      `WHERE u."tenant_id" = ? AND u."deleted_at" IS NULL AND u."barcode" = ? ` +
      `UNION ALL SELECT p."uid", p."name_ar", p."name_en", NULL, 1, 3 FROM "products" AS p ` +
      `WHERE p."tenant_id" = ? AND p."deleted_at" IS NULL AND p."sku" = ?) ORDER BY "rank", "uid" LIMIT 1`,
    [tenantId, text, tenantId, text, tenantId, text],
  );
  if (!match) return { kind: "unknown" };
  const line = await driver.get<{ uid: string }>(
    `SELECT "uid" FROM "stocktake_items" WHERE "tenant_id" = ? AND "stocktake_uid" = ? AND "product_uid" = ? AND "deleted_at" IS NULL ORDER BY "uid" LIMIT 1`,
    [tenantId, sessionUid, match.uid],
  );
  if (!line) return { kind: "outOfScope", nameAr: match.name_ar, nameEn: match.name_en };
  const count = await getStocktakeCount(driver, tenantId, line.uid);
  return {
    kind: "line",
    lineUid: line.uid,
    unitUid: match.unit_uid,
    factor: Number(match.factor),
    countedQty: count?.countedQty ?? null,
    stockAtCount: count?.stockAtCount ?? 0,
  };
}
