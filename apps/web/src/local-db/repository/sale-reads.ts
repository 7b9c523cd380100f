// What a posting reads before it writes: unit factors, product kinds and costs, recipes, and what the
// stored-value holders hold. Every value read back is checked here, before any rule sees it.
import type { Row, StatementDriver } from "../statement-driver";
import { placeholders } from "./sql";

export interface RecipeLine {
  readonly componentUid: string;
  readonly qtyPerUnit: number;
  /** The component's kind ("composite" is refused) and its cost per base unit. */
  readonly componentKind: string | null;
  readonly componentCost: number;
}

export interface CatalogueFacts {
  /** Base units per unit; 0 or less reads as 1. */
  readonly factors: ReadonlyMap<string, number>;
  readonly kinds: ReadonlyMap<string, string>;
  /** Live recipe lines of the listed products, ordered by sort order, then uid. */
  readonly recipes: ReadonlyMap<string, readonly RecipeLine[]>;
}

/** A column read back that must hold a finite number; what names the row in the error. */
export function finite(row: Row, column: string, what: string): number {
  const value = row[column];
  if (typeof value !== "number" || !Number.isFinite(value)) {
    throw new RangeError(`${what}: "${column}" is not a finite number (${JSON.stringify(value)})`);
  }
  return value;
}

export function textOrNull(row: Row, column: string): string | null {
  const value = row[column];
  return typeof value === "string" ? value : null;
}

/** The kind of each listed product of the shop ("standard" when it has none); unknown uids are absent. */
export async function readProductKinds(tx: StatementDriver, tenantId: string, uids: readonly string[]): Promise<Map<string, string>> {
  if (uids.length === 0) return new Map();
  // The unary plus keeps SQLite from walking the shop's whole tenant index instead of looking up each uid.
  const rows = await tx.all(`SELECT "uid", "kind" FROM "products" WHERE +"tenant_id" = ? AND "uid" IN (${placeholders(uids.length)})`, [
    tenantId,
    ...uids,
  ]);
  return new Map(rows.map((row) => [String(row.uid), textOrNull(row, "kind") ?? "standard"]));
}

/** Three reads sent together: the factors of the units, the kinds of the products, their recipes. */
export async function readCatalogueFacts(
  tx: StatementDriver,
  tenantId: string,
  productUids: readonly string[],
  unitUids: readonly string[],
): Promise<CatalogueFacts> {
  const none = Promise.resolve([]);
  const list = placeholders(productUids.length);
  const [units, kinds, lines] = await Promise.all([
    unitUids.length === 0
      ? none
      : tx.all(
          `SELECT "uid", "conversion_factor" FROM "product_units" ` +
            `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "uid" IN (${placeholders(unitUids.length)})`,
          [tenantId, ...unitUids],
        ),
    readProductKinds(tx, tenantId, productUids),
    productUids.length === 0
      ? none
      : tx.all(
          `SELECT r."product_uid" AS "product_uid", r."component_product_uid" AS "component_uid", ` +
            `r."qty_per_unit" AS "qty_per_unit", p."kind" AS "component_kind", p."cost_price" AS "component_cost" ` +
            `FROM "product_recipe_items" AS r LEFT JOIN "products" AS p ` +
            `ON p."tenant_id" = r."tenant_id" AND p."uid" = r."component_product_uid" ` +
            `WHERE r."tenant_id" = ? AND r."deleted_at" IS NULL AND r."product_uid" IN (${list}) ` +
            `ORDER BY r."product_uid", r."sort_order", r."uid"`,
          [tenantId, ...productUids],
        ),
  ]);
  const factors = new Map<string, number>();
  for (const row of units) {
    const factor = finite(row, "conversion_factor", `product unit ${String(row.uid)}`);
    factors.set(String(row.uid), factor > 0 ? factor : 1);
  }
  const recipes = new Map<string, RecipeLine[]>();
  for (const row of lines) {
    const what = `recipe line of ${String(row.product_uid)}`;
    const recipe = recipes.get(String(row.product_uid)) ?? [];
    recipe.push({
      componentUid: String(row.component_uid),
      qtyPerUnit: finite(row, "qty_per_unit", what),
      componentKind: textOrNull(row, "component_kind"),
      componentCost: row.component_cost === null ? 0 : finite(row, "component_cost", what),
    });
    recipes.set(String(row.product_uid), recipe);
  }
  return { factors, kinds, recipes };
}

export interface HolderFacts {
  /** Σ of the holder's ledger deltas in the sale's currency. */
  readonly balance: number;
  /** The live gift card of that uid, when the holder is one. */
  readonly card: { currency: string; status: string; expiresOn: string | null } | null;
}

export const holderKey = (kind: string, uid: string): string => `${kind}\u0000${uid}`;

/** Balances and cards of the named holders, in one statement. */
export async function readHolders(
  tx: StatementDriver,
  tenantId: string,
  currency: string,
  holders: readonly { holderKind: string; holderUid: string }[],
): Promise<Map<string, HolderFacts>> {
  const facts = new Map<string, HolderFacts>();
  const distinct = [...new Map(holders.map((h) => [holderKey(h.holderKind, h.holderUid), h])).values()];
  if (distinct.length === 0) return facts;
  const rows = await tx.all(
    `WITH "wanted"("kind", "uid") AS (VALUES ${distinct.map(() => "(?, ?)").join(", ")}) ` +
      `SELECT w."kind" AS "kind", w."uid" AS "uid", ` +
      `(SELECT TOTAL(l."amount_delta") FROM "stored_value_ledger" AS l WHERE l."tenant_id" = ? ` +
      `AND l."holder_kind" = w."kind" AND l."holder_uid" = w."uid" AND l."currency" = ?) AS "balance", ` +
      `g."uid" AS "card_uid", g."currency" AS "card_currency", g."status" AS "card_status", g."expires_on" AS "expires_on" ` +
      `FROM "wanted" AS w LEFT JOIN "gift_cards" AS g ON w."kind" = 'gift_card' AND g."tenant_id" = ? ` +
      `AND g."uid" = w."uid" AND g."deleted_at" IS NULL`,
    [...distinct.flatMap((h) => [h.holderKind, h.holderUid]), tenantId, currency, tenantId],
  );
  for (const row of rows) {
    const balance = finite(row, "balance", `stored value of ${String(row.kind)} ${String(row.uid)}`);
    if (!Number.isSafeInteger(balance)) throw new RangeError(`stored value of ${String(row.uid)} is not whole minor units`);
    facts.set(holderKey(String(row.kind), String(row.uid)), {
      balance,
      card:
        row.card_uid === null
          ? null
          : {
              currency: String(row.card_currency),
              status: String(row.card_status),
              expiresOn: textOrNull(row, "expires_on"),
            },
    });
  }
  return facts;
}
