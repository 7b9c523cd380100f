// Settings → scale: the shop's own scale-label layouts, each checked before the list is stored.
import type { StatementDriver } from "../../local-db/statement-driver";
import { readStoreSettings, writeStoreSettings } from "../../receipts/store-settings";
import { storedScaleLayouts, type ScaleLayout } from "../../sales/scale-label";
import type { WriteGuard } from "../../staff/guard";

export const SCALE_LAYOUTS_KEY = "scale.layouts";
const MAX_LAYOUTS = 20;

export interface ScaleScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly now: () => string;
  readonly newUid: () => string;
  readonly guard: WriteGuard;
}

export type ScaleSaveResult = { readonly ok: true } | { readonly ok: false; readonly invalid: readonly string[] };

/** The stored layouts that pass the check; the others are not offered back. */
export async function readScaleLayouts(db: StatementDriver, tenantId: string): Promise<ScaleLayout[]> {
  const text = (await readStoreSettings(db, tenantId)).get(SCALE_LAYOUTS_KEY);
  if (text === undefined) return [];
  try {
    return storedScaleLayouts(JSON.parse(text));
  } catch {
    return [];
  }
}

/** Stores the list only when every layout fits the code, its fields do not overlap and its names are unique. */
export async function saveScaleLayouts(scope: ScaleScope, layouts: readonly ScaleLayout[]): Promise<ScaleSaveResult> {
  scope.guard.require("editSettings");
  const invalid = layouts.filter((layout, index) => {
    const named = layout.name.trim() !== "" && layouts.findIndex((other) => other.name === layout.name) === index;
    return !named || storedScaleLayouts([layout]).length !== 1;
  });
  if (invalid.length > 0 || layouts.length > MAX_LAYOUTS) return { ok: false, invalid: invalid.map((layout) => layout.name) };
  await writeStoreSettings(scope.db, [[SCALE_LAYOUTS_KEY, JSON.stringify(layouts)]], { tenantId: scope.tenantId, now: scope.now(), newUid: scope.newUid });
  return { ok: true };
}
