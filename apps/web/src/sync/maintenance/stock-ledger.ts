// Compacts the stock ledger under the cloud's checkpoints. Movements the cloud
// has acknowledged are stamped with the cursor; once a complete checkpoint run
// agrees with them key by key, the run's boundary is adopted and the movements
// it covers are deleted, so stock on hand stays exactly what it was.
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import { readCursor } from "../cursor";

export const ADOPTED_BOUNDARY_KEY = "ledger.adopted_boundary";

const NOT_IN_OUTBOX = `"uid" NOT IN (SELECT "row_uid" FROM "outbox" WHERE "table_name" = 'stock_movements')`;
const KEY_OF = (alias: string) => `COALESCE(${alias}."branch_uid", ${alias}."tenant_id")`;
const thousandths = (value: unknown) => Math.round(Number(value) * 1000);

export type AdoptionOutcome =
  | { adopted: true; boundary: number; rows: number }
  | { adopted: false; refusal: "no_complete_run" | "probe_mismatch" | "delete_count_mismatch"; mismatches: number };

interface Checkpoint {
  key: string;
  boundary: number;
  qty: number;
  covered: number;
}

const keyText = (branch: unknown, product: unknown, batch: unknown) => JSON.stringify([branch, product, batch ?? null]);

/** The adopted boundary: -1 when none (only digits count, as the ledger's reader has it). */
export async function adoptedBoundary(db: Pick<StatementDriver, "get">): Promise<number> {
  const text = await readMeta(db, ADOPTED_BOUNDARY_KEY);
  return text !== null && /^\d+$/.test(text) ? Number(text) : -1;
}

/** Stamps acknowledged movements with the cursor; the number stamped, or null without a valid cursor. */
export async function stampMovements(db: StatementDriver, tenantId: string): Promise<number | null> {
  const cursor = await readCursor(db);
  if (cursor === null) return null;
  return db.transaction(async (tx) => {
    const { changes } = await tx.run(
      `UPDATE "stock_movements" SET "sync_version" = ? WHERE "tenant_id" = ? AND "sync_version" IS NULL AND ${NOT_IN_OUTBOX}`,
      [cursor, tenantId],
    );
    return changes;
  });
}

// Each key's checkpoint in effect at a boundary: the one with the largest boundary not above it.
function inEffect(checkpoints: readonly Checkpoint[], boundary: number): Map<string, Checkpoint> {
  const chosen = new Map<string, Checkpoint>();
  if (boundary < 0) return chosen;
  for (const c of checkpoints) {
    if (c.boundary > boundary) continue;
    const held = chosen.get(c.key);
    if (!held || c.boundary > held.boundary) chosen.set(c.key, c);
  }
  return chosen;
}

class DeleteCountMismatch extends Error {}

/** Tries to adopt the newest complete checkpoint run; `apply` false only counts. */
export async function adoptCheckpoints(db: StatementDriver, tenantId: string, apply: boolean): Promise<AdoptionOutcome> {
  const attempt = async (tx: StatementDriver): Promise<AdoptionOutcome> => {
    const adopted = await adoptedBoundary(tx);
    const runs = await tx.all<{ boundary: number }>(
      `SELECT "boundary_version" AS "boundary" FROM "stock_checkpoints" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
        `GROUP BY "boundary_version" HAVING COUNT(*) >= MAX("run_rows") AND "boundary_version" > ? ` +
        `ORDER BY "boundary_version" DESC LIMIT 1`,
      [tenantId, adopted],
    );
    const candidate = runs[0]?.boundary;
    if (typeof candidate !== "number") return { adopted: false, refusal: "no_complete_run", mismatches: 0 };

    const rows = await tx.all(
      `SELECT ${KEY_OF("c")} AS "branch", c."product_uid", c."batch_uid", c."boundary_version", c."qty_base", c."covered_count" ` +
        `FROM "stock_checkpoints" AS c WHERE c."tenant_id" = ? AND c."deleted_at" IS NULL AND c."boundary_version" <= ?`,
      [tenantId, candidate],
    );
    const checkpoints: Checkpoint[] = rows.map((r) => ({
      key: keyText(r.branch, r.product_uid, r.batch_uid),
      boundary: Number(r.boundary_version),
      qty: thousandths(r.qty_base),
      covered: Number(r.covered_count),
    }));
    const before = inEffect(checkpoints, adopted);
    const after = inEffect(checkpoints, candidate);
    const moved = await tx.all(
      `SELECT ${KEY_OF("m")} AS "branch", m."product_uid", m."batch_uid", COUNT(*) AS "n", ` +
        `SUM(CAST(ROUND(m."qty_delta" * 1000) AS INTEGER)) AS "qty" FROM "stock_movements" AS m ` +
        `WHERE m."tenant_id" = ? AND m."sync_version" > ? AND m."sync_version" <= ? AND m.${NOT_IN_OUTBOX} ` +
        `GROUP BY 1, 2, 3`,
      [tenantId, adopted, candidate],
    );
    const movements = new Map(moved.map((m) => [keyText(m.branch, m.product_uid, m.batch_uid), { n: Number(m.n), qty: Number(m.qty) }]));
    const keys = new Set([...before.keys(), ...after.keys(), ...movements.keys()]);
    let mismatches = 0;
    let expected = 0;
    for (const key of keys) {
      const covered = (after.get(key)?.covered ?? 0) - (before.get(key)?.covered ?? 0);
      const qty = (after.get(key)?.qty ?? 0) - (before.get(key)?.qty ?? 0);
      const seen = movements.get(key) ?? { n: 0, qty: 0 };
      if (covered !== seen.n || qty !== seen.qty) mismatches += 1;
      expected += covered;
    }
    if (mismatches > 0) return { adopted: false, refusal: "probe_mismatch", mismatches };

    const coveredAt = (boundary: number) =>
      `m."tenant_id" = ? AND m."sync_version" IS NOT NULL AND m.${NOT_IN_OUTBOX} AND m."sync_version" <= (` +
      `SELECT MAX(c."boundary_version") FROM "stock_checkpoints" AS c WHERE c."tenant_id" = m."tenant_id" ` +
      `AND c."deleted_at" IS NULL AND c."product_uid" = m."product_uid" AND c."batch_uid" IS m."batch_uid" ` +
      `AND ${KEY_OF("c")} = ${KEY_OF("m")} AND c."boundary_version" <= ${boundary})`;
    if (adopted >= 0) {
      const old = await tx.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "stock_movements" AS m WHERE ${coveredAt(adopted)}`, [tenantId]);
      expected += Number(old?.n ?? 0);
    }
    if (!apply) return { adopted: true, boundary: candidate, rows: expected };
    await writeMeta(tx, ADOPTED_BOUNDARY_KEY, String(candidate));
    const { changes } = await tx.run(`DELETE FROM "stock_movements" AS m WHERE ${coveredAt(candidate)}`, [tenantId]);
    if (changes !== expected) throw new DeleteCountMismatch();
    return { adopted: true, boundary: candidate, rows: changes };
  };
  if (!apply) return attempt(db);
  try {
    return await db.transaction(attempt);
  } catch (error) {
    if (error instanceof DeleteCountMismatch) return { adopted: false, refusal: "delete_count_mismatch", mismatches: 0 };
    throw error;
  }
}
