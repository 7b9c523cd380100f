// The VAT a sale was recorded with, for printing it again after the shop's rate changed: an exclusive
// sale keeps its tax on the invoice, an inclusive one in its QR code. The rate is the one that gives that
// tax: the shop's rule at the time of sale when it does, else the nearest whole or half percent that does,
// else the tax's own ratio. An inclusive sale without a QR recorded no tax: the rule at the time of sale holds.
import { money, type Currency } from "../common/money";
import { taxOf, type TaxRule } from "../sales/totals";
import { decodeQr } from "../zatca/tlv";

export interface RecordedTax {
  readonly rule: TaxRule;
  /** Minor units. */
  readonly amount: number;
}

const QR_TOTAL = 4;
const QR_VAT = 5;
const DECIMAL = /^(\d{1,12})(?:\.(\d{1,2}))?$/;

/** The QR's total and VAT in minor units, or null when it holds no readable pair. */
function qrAmounts(qr: string | null): { total: number; vat: number } | null {
  if (!qr) return null;
  let entries;
  try {
    entries = decodeQr(qr).entries;
  } catch {
    return null;
  }
  const amount = (tag: number): number | null => {
    const entry = entries.find((e) => e.tag === tag);
    const match = entry ? DECIMAL.exec(new TextDecoder().decode(entry.value)) : null;
    return match ? Number(match[1]) * 100 + Number((match[2] ?? "0").padEnd(2, "0")) : null;
  };
  const total = amount(QR_TOTAL);
  const vat = amount(QR_VAT);
  return total !== null && vat !== null && vat <= total ? { total, vat } : null;
}

// Whole and half percents up to 100, tried after the rate at the time of sale.
const CANDIDATES = Array.from({ length: 201 }, (_, i) => i / 2);

export function recordedTax(
  invoice: { readonly total: number; readonly taxAmount: number; readonly zatcaQr: string | null },
  then: TaxRule,
  currency: Currency,
): RecordedTax {
  const qr = invoice.taxAmount === 0 ? qrAmounts(invoice.zatcaQr) : null;
  // Neither on the invoice nor in a QR: nothing was recorded but the sale's total, read at the rule then.
  if (invoice.taxAmount === 0 && (!qr || qr.total !== invoice.total)) {
    return { rule: then, amount: taxOf(money(invoice.total, currency), then).taxAmount.amount };
  }
  const inclusive = invoice.taxAmount === 0;
  const amount = inclusive ? qr!.vat : invoice.taxAmount;
  const base = inclusive ? invoice.total : invoice.total - invoice.taxAmount;
  if (amount === 0 || base <= 0) return { rule: { ratePercent: 0, inclusive }, amount };
  const gives = (ratePercent: number) => taxOf(money(base, currency), { ratePercent, inclusive }).taxAmount.amount === amount;
  const ratio = (amount * 100) / (inclusive ? base - amount : base);
  const found = [then.ratePercent, ...[...CANDIDATES].sort((a, b) => Math.abs(a - ratio) - Math.abs(b - ratio))].find(gives);
  return { rule: { ratePercent: found ?? Math.round(ratio * 100) / 100, inclusive }, amount };
}
