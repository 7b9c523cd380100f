// The shop's selling settings from its store_settings rows, with the defaults of its country.
import { decimalOf } from "../common/decimal";
import { parseDonationSettings, type DonationSettings } from "./donation";
import { LOYALTY_DEFAULTS, type LoyaltySettings } from "./loyalty";
import type { Currency } from "../common/money";
import type { TaxRule } from "./totals";
import { parseTaxHistory, TAX_HISTORY_KEY, type EndedTaxRule } from "./tax-history";

export type Country = "EG" | "SA";

export interface ShopSettings {
  readonly country: Country;
  readonly currency: Currency;
  readonly tax: TaxRule;
  /** The rules that held before today's, oldest first: a sale is taxed again as it was when made. */
  readonly taxHistory?: readonly EndedTaxRule[];
  readonly loyalty: LoyaltySettings;
  /** The round-up for charity when the shop has it on; absent or null, none is offered. */
  readonly donation?: DonationSettings | null;
}

const COUNTRY_DEFAULTS: Record<Country, { currency: Currency; ratePercent: number; inclusive: boolean }> = {
  EG: { currency: "EGP", ratePercent: 14, inclusive: false },
  SA: { currency: "SAR", ratePercent: 15, inclusive: true },
};

const isCountry = (value: string | null | undefined): value is Country => value === "EG" || value === "SA";
const flag = (text: string) => /^(1|true)$/i.test(text.trim());

function wholeAtLeast(text: string | undefined, minimum: number, fallback: number): number {
  if (text === undefined || !/^\s*\d+\s*$/.test(text)) return fallback;
  const value = Number(text);
  return Number.isSafeInteger(value) && value >= minimum ? value : fallback;
}

function taxRate(text: string | undefined, fallback: number): number {
  if (text === undefined || decimalOf(text) === null) return fallback;
  const value = Number(text);
  return value >= 0 && value <= 100 ? value : fallback;
}

/**
 * @param values store_settings "key" → "value" of the shop
 * @param accountCountry the country of the shop's cloud account
 * @returns null when the country is unknown: the till then shows no prices and records no invoices
 */
export function readShopSettings(
  values: ReadonlyMap<string, string>,
  accountCountry: string | null,
): ShopSettings | null {
  const stored = values.get("store.country")?.trim();
  const country = isCountry(stored) ? stored : isCountry(accountCountry) ? accountCountry : null;
  if (country === null) return null;
  const defaults = COUNTRY_DEFAULTS[country];
  const currency = values.get("store.currency")?.trim();
  const inclusive = values.get("store.tax_inclusive");
  const loyaltyEnabled = values.get("loyalty.enabled");
  const donation = parseDonationSettings(values.get("sadaqah.settings") ?? null);
  return {
    country,
    currency: currency === "EGP" || currency === "SAR" ? currency : defaults.currency,
    tax: {
      ratePercent: taxRate(values.get("store.tax_rate_percent"), defaults.ratePercent),
      inclusive: inclusive === undefined ? defaults.inclusive : flag(inclusive),
    },
    taxHistory: parseTaxHistory(values.get(TAX_HISTORY_KEY)),
    loyalty: {
      enabled: loyaltyEnabled !== undefined && flag(loyaltyEnabled),
      minorUnitsPerPoint: wholeAtLeast(
        values.get("loyalty.minor_units_per_point"),
        1,
        LOYALTY_DEFAULTS.minorUnitsPerPoint,
      ),
      pointValue: wholeAtLeast(values.get("loyalty.point_value"), 1, LOYALTY_DEFAULTS.pointValue),
      minRedeemPoints: wholeAtLeast(values.get("loyalty.min_redeem_points"), 0, LOYALTY_DEFAULTS.minRedeemPoints),
    },
    donation: donation?.enabled ? donation : null,
  };
}
