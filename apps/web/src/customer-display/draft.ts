// The display's content from the sales screen's state: idle, the cart, paying, or the sale just done.
import type { CustomerDisplayContent, DisplayLocale, DisplayMoney } from "./message";
import { MAX_NAME, receiptUrlRule, zatcaQrRule } from "./message";

export interface DisplayCartLine {
  readonly productName: string;
  readonly modifiersText?: string | null;
  readonly qty: number;
  /** The line's net total in minor units. */
  readonly net: number | null;
}

export interface DisplayLastSale {
  readonly lines: readonly DisplayCartLine[];
  readonly total: number;
  readonly tenders: readonly number[];
  readonly change: number;
  readonly zatcaQr: string | null;
}

export interface DisplaySaleState {
  readonly lines: readonly DisplayCartLine[];
  readonly grandTotal: number;
  readonly dialog: "payment" | "success" | null;
  readonly lastSale: DisplayLastSale | null;
  readonly currency: string;
  readonly country: string | null;
  readonly language: string;
}

const localeOf = (language: string, locale?: DisplayLocale): DisplayLocale => locale ?? (language === "en" ? "en" : "ar");

const lineOf = (line: DisplayCartLine, currency: string) => {
  const modifiers = line.modifiersText?.trim() ?? "";
  const name = [...(modifiers === "" ? line.productName : `${line.productName} (${modifiers})`)].slice(0, MAX_NAME).join("");
  return { name, qty: line.qty, amount: { amount: line.net ?? 0, currency } };
};

export function idleCustomerDisplayDraft(currency: string, language: string, locale?: DisplayLocale): CustomerDisplayContent {
  return { phase: "idle", lines: [], total: { amount: 0, currency }, currency, locale: localeOf(language, locale) };
}

export function customerDisplayDraft(
  state: DisplaySaleState,
  options: { locale?: DisplayLocale; receiptUrl?: string | null } = {},
): CustomerDisplayContent {
  const { currency } = state;
  const money = (amount: number): DisplayMoney => ({ amount, currency });
  const locale = localeOf(state.language, options.locale);
  const sale = state.lastSale;
  if (state.dialog === "success" && sale) {
    const qr = state.country === "SA" && sale.zatcaQr !== null && zatcaQrRule.safeParse(sale.zatcaQr).success ? sale.zatcaQr : null;
    const url = options.receiptUrl && receiptUrlRule.safeParse(options.receiptUrl).success ? options.receiptUrl : null;
    return {
      phase: "done",
      lines: sale.lines.map((line) => lineOf(line, currency)),
      total: money(sale.total),
      tendered: money(sale.tenders.reduce((sum, amount) => sum + amount, 0)),
      change: money(sale.change),
      ...(qr !== null ? { zatcaQr: qr } : {}),
      ...(url !== null ? { receiptUrl: url } : {}),
      currency,
      locale,
    };
  }
  if (state.lines.length === 0) return idleCustomerDisplayDraft(currency, state.language, options.locale);
  return {
    phase: state.dialog === "payment" ? "paying" : "cart",
    lines: state.lines.map((line) => lineOf(line, currency)),
    total: money(state.grandTotal),
    currency,
    locale,
  };
}
