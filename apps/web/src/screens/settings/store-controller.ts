// Settings → store: the shop's name, country, currency, tax and contact facts, saved together.
// Country and currency are fixed once the shop has an invoice: amounts of two currencies never add up.
import type { StatementDriver } from "../../local-db/statement-driver";
import { readStoreSettings, writeStoreSettings } from "../../receipts/store-settings";
import { readShopSettings, type Country } from "../../sales/shop-settings";
import { endTaxRule, parseTaxHistory, TAX_HISTORY_KEY } from "../../sales/tax-history";
import type { Currency } from "../../common/money";
import type { WriteGuard } from "../../staff/guard";

export interface StoreForm {
  readonly name: string;
  readonly country: Country;
  readonly currency: Currency;
  /** As typed: a decimal from 0 to 100. */
  readonly taxRatePercent: string;
  readonly taxInclusive: boolean;
  readonly taxNumber: string;
  readonly address: string;
  readonly phone: string;
}

export interface StoreView {
  readonly form: StoreForm;
  /** The shop has an invoice: country and currency can no longer change. */
  readonly locked: boolean;
  /** The stored history of the shop's earlier tax rules. */
  readonly history: string | undefined;
}

export type StoreRefusal = "unknownCountry" | "taxRate" | "tooLong" | "currencyLocked";
export type StoreSaveResult = { readonly ok: true } | { readonly ok: false; readonly reason: StoreRefusal };

const MAX_TEXT = 200;
const TAX_RATE = /^\s*\d{1,3}(\.\d{1,2})?\s*$/;

export interface StoreScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  /** The country of the shop's cloud account, when this device knows it. */
  readonly accountCountry: string | null;
  readonly now: () => string;
  readonly newUid: () => string;
  readonly guard: WriteGuard;
}

export interface StoreController {
  load(): Promise<StoreView | null>;
  save(form: StoreForm): Promise<StoreSaveResult>;
}

/** Why a form cannot be stored, or null when it can. */
export function storeFormRefusal(form: StoreForm): StoreRefusal | null {
  if (!TAX_RATE.test(form.taxRatePercent) || Number(form.taxRatePercent) > 100) return "taxRate";
  const texts = [form.name, form.taxNumber, form.address, form.phone];
  return texts.some((text) => text.trim().length > MAX_TEXT) ? "tooLong" : null;
}

export function createStoreController(scope: StoreScope): StoreController {
  const { db, tenantId } = scope;

  async function hasInvoice(): Promise<boolean> {
    const row = await db.get(`SELECT 1 AS "found" FROM "invoices" WHERE "tenant_id" = ? LIMIT 1`, [tenantId]);
    return row !== undefined && row !== null;
  }

  async function current(): Promise<StoreView | null> {
    const values = await readStoreSettings(db, tenantId);
    const settings = readShopSettings(values, scope.accountCountry);
    if (settings === null) return null;
    return {
      form: {
        name: values.get("store.name") ?? "",
        country: settings.country,
        currency: settings.currency,
        taxRatePercent: String(settings.tax.ratePercent),
        taxInclusive: settings.tax.inclusive,
        taxNumber: values.get("store.tax_number") ?? "",
        address: values.get("store.address") ?? "",
        phone: values.get("store.phone") ?? "",
      },
      locked: await hasInvoice(),
      history: values.get(TAX_HISTORY_KEY),
    };
  }

  return {
    load: current,
    async save(form) {
      scope.guard.require("editSettings");
      const refusal = storeFormRefusal(form);
      if (refusal) return { ok: false, reason: refusal };
      const before = await current();
      if (before === null) return { ok: false, reason: "unknownCountry" };
      const moved = form.country !== before.form.country || form.currency !== before.form.currency;
      if (moved && before.locked) return { ok: false, reason: "currencyLocked" };
      const now = scope.now();
      const was = { ratePercent: Number(before.form.taxRatePercent), inclusive: before.form.taxInclusive };
      const taxChanged = Number(form.taxRatePercent) !== was.ratePercent || form.taxInclusive !== was.inclusive;
      // An invoice sold before now is printed again with the rule it was sold under.
      const history = taxChanged ? [[TAX_HISTORY_KEY, endTaxRule(parseTaxHistory(before.history), was, now)] as const] : [];
      await writeStoreSettings(
        db,
        [
          ["store.name", form.name.trim()],
          ["store.country", form.country],
          ["store.currency", form.currency],
          ["store.tax_rate_percent", String(Number(form.taxRatePercent))],
          ["store.tax_inclusive", form.taxInclusive ? "1" : "0"],
          ["store.tax_number", form.taxNumber.trim()],
          ["store.address", form.address.trim()],
          ["store.phone", form.phone.trim()],
          ...history,
        ],
        { tenantId, now, newUid: scope.newUid },
      );
      return { ok: true };
    },
  };
}
