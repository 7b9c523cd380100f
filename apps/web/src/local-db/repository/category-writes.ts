// Saving a category of the catalogue with its event; a parent that would close a loop is refused.
import type { StatementDriver } from "../statement-driver";
import { upsertRow, type StoreWriteContext } from "./store-writes";

export interface CategoryDraft {
  readonly uid?: string | null;
  readonly nameAr: string;
  readonly nameEn: string | null;
  readonly parentUid: string | null;
  readonly sortOrder: number;
  readonly isActive: boolean;
  readonly kitchenStationUid: string | null;
}

export type CategoryRefusal = "NAME_REQUIRED" | "INVALID" | "PARENT_LOOP" | "NOT_FOUND";

const MAX_NAME = 200;
/** Deeper than this a chain of parents is taken as broken. */
const MAX_DEPTH = 64;

/** Whether setting the parent keeps the tree a tree: the parent is live and neither the category nor below it. */
async function parentFits(tx: StatementDriver, tenantId: string, uid: string, parentUid: string | null): Promise<boolean> {
  for (let at = parentUid, depth = 0; at !== null; depth++) {
    if (at === uid || depth > MAX_DEPTH) return false;
    const row = await tx.get<{ parent_uid: unknown }>(
      `SELECT "parent_uid" FROM "categories" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
      [tenantId, at],
    );
    if (!row) return depth > 0;
    at = typeof row.parent_uid === "string" && row.parent_uid !== "" ? row.parent_uid : null;
  }
  return true;
}

export async function saveCategory(
  driver: StatementDriver,
  context: StoreWriteContext,
  draft: CategoryDraft,
): Promise<{ ok: true; uid: string } | { ok: false; refusal: CategoryRefusal }> {
  const nameAr = typeof draft.nameAr === "string" ? draft.nameAr.trim() : "";
  const nameEn = typeof draft.nameEn === "string" ? draft.nameEn.trim() : "";
  if (nameAr === "") return { ok: false, refusal: "NAME_REQUIRED" };
  if (nameAr.length > MAX_NAME || nameEn.length > MAX_NAME || !Number.isSafeInteger(draft.sortOrder)) return { ok: false, refusal: "INVALID" };
  const parentUid = draft.parentUid || null;
  const values = {
    name_ar: nameAr,
    name_en: nameEn || null,
    parent_uid: parentUid,
    sort_order: draft.sortOrder,
    is_active: draft.isActive ? 1 : 0,
    kitchen_station_uid: draft.kitchenStationUid || null,
  };
  const saved = await upsertRow(driver, context, "categories", draft.uid, values, (tx, uid) => parentFits(tx, context.tenantId, uid, parentUid));
  if (saved === "guarded") return { ok: false, refusal: "PARENT_LOOP" };
  return saved === null ? { ok: false, refusal: "NOT_FOUND" } : { ok: true, uid: saved.uid };
}
