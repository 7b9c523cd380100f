// How the cashier works on this device: kept in the device's meta table, never synced.
import { z } from "zod";
import { parseJsonObject } from "../../common/json-object";
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";

export const CASHIER_PREFERENCES_KEY = "cashier.preferences";
export const PRICE_TIERS = ["retail", "wholesale", "half_wholesale"] as const;

const preferences = z.object({
  /** The price tier a new cart starts with. */
  priceTier: z.enum(PRICE_TIERS).catch("retail"),
  /** Put the cursor back in the scan box after every line. */
  keepScanFocus: z.boolean().catch(true),
  /** Ask before a line is removed. */
  confirmRemove: z.boolean().catch(false),
});

export type CashierPreferences = z.infer<typeof preferences>;

/** The stored preferences; a missing or malformed value reads field by field as the defaults. */
export async function readCashierPreferences(db: StatementDriver): Promise<CashierPreferences> {
  return preferences.parse(parseJsonObject(await readMeta(db, CASHIER_PREFERENCES_KEY)) ?? {});
}

export async function writeCashierPreferences(db: StatementDriver, value: CashierPreferences): Promise<void> {
  await writeMeta(db, CASHIER_PREFERENCES_KEY, JSON.stringify(preferences.parse(value)));
}
