// The figures and parties of one document, derived from a request: type, Saudi issue time, tax subtotals
// and totals, with the rounding difference bounded so that a sale that disagrees is never signed.
import type { ZatcaInvoiceRequest, ZatcaLine } from "../cloud/contract/zatca-request";
import { percentHundredths, saudiTime, taxOf } from "./amounts";
import type { Supplier } from "./supplier";
import { ZatcaError } from "./zatca-error";

export interface TaxGroup {
  readonly category: string;
  readonly percent: string;
  readonly taxable: number;
  readonly tax: number;
  readonly exemptionReasonCode?: string;
  readonly exemptionReason?: string;
}

export interface InvoiceModel {
  readonly request: ZatcaInvoiceRequest;
  readonly supplier: Supplier;
  readonly kind: "standard" | "simplified";
  readonly typeName: string;
  readonly typeCode: string;
  readonly uuid: string;
  readonly icv: number;
  readonly previousHash: string;
  readonly issueDate: string;
  readonly issueTime: string;
  readonly groups: readonly TaxGroup[];
  readonly allowance: { reason: string; amount: number; group: TaxGroup } | null;
  readonly taxTotal: number;
  readonly taxExclusive: number;
  readonly taxInclusive: number;
  readonly roundingAmount: number;
  readonly payable: number;
}

const TYPE_CODES = { invoice: "388", debitNote: "383", creditNote: "381", prepayment: "386" } as const;

const invalid = (message: string, details?: Record<string, unknown>) => new ZatcaError("INVOICE_INVALID", message, details);

function groupsOf(lines: readonly ZatcaLine[]): Map<string, Omit<TaxGroup, "tax">> {
  const groups = new Map<string, Omit<TaxGroup, "tax">>();
  for (const line of lines) {
    const key = `${line.taxCategory}:${line.taxPercent}`;
    const group = groups.get(key);
    groups.set(key, {
      category: line.taxCategory,
      percent: line.taxPercent,
      taxable: (group?.taxable ?? 0) + line.netAmount.amount,
      exemptionReasonCode: group?.exemptionReasonCode ?? line.exemptionReasonCode,
      exemptionReason: group?.exemptionReason ?? line.exemptionReason,
    });
  }
  return groups;
}

export interface ChainPlace {
  readonly uuid: string;
  readonly icv: number;
  readonly previousHash: string;
}

export function buildInvoiceModel(request: ZatcaInvoiceRequest, supplier: Supplier, place: ChainPlace): InvoiceModel {
  if (!Number.isSafeInteger(place.icv) || place.icv < 1) throw new ZatcaError("CHAIN_ICV_INVALID", `ICV must be a positive integer, got ${place.icv}`);
  if (request.lines.length === 0) throw invalid("an invoice must have at least one line");
  if (!supplier.vatNumber) throw invalid("the seller's VAT registration number is mandatory");
  if (request.documentType !== "invoice") {
    if (!request.billingReferenceId) throw invalid("a credit or debit note must reference the invoice it adjusts (cac:BillingReference)");
    if (!request.reason) throw invalid("a credit or debit note must state the reason for issuance (cbc:InstructionNote, KSA-10)");
  }
  const kind = request.buyer?.vatNumber ? "standard" : "simplified";
  const { date, time } = saudiTime(new Date(request.issuedAt));

  const raw = groupsOf(request.lines);
  const given = request.allowance;
  let allowanceKey: string | null = null;
  if (given) {
    if (given.amount.amount < 0) throw invalid("an allowance amount is stated positive; cbc:ChargeIndicator carries the sign");
    allowanceKey = `${given.taxCategory}:${given.taxPercent}`;
    const group = raw.get(allowanceKey);
    if (!group) throw invalid(`the document allowance is against VAT category ${allowanceKey}, which no line carries`);
    raw.set(allowanceKey, { ...group, taxable: group.taxable - given.amount.amount });
  }
  const groups = [...raw.values()].map((g) => ({ ...g, tax: taxOf(g.taxable, g.percent) }));
  if (groups.length === 0) throw invalid("an invoice must have at least one tax subtotal");

  const allowanceAmount = given?.amount.amount ?? 0;
  const taxTotal = groups.reduce((s, g) => s + g.tax, 0);
  const taxExclusive = request.netTotal.amount - allowanceAmount;
  const taxInclusive = taxExclusive + taxTotal;
  const gross = request.grossTotal.amount;
  const difference = gross - taxInclusive;
  const highest = Math.max(...request.lines.map((l) => percentHundredths(l.taxPercent))) / 10000;
  const bound = Math.ceil((request.lines.length * (1 + highest) + 1) / 2) + 1;
  if (Math.abs(difference) > bound) {
    throw invalid(
      `the document totals ${taxInclusive} but the sale recorded ${gross} — a difference of ${difference} minor units, where rounding over ${request.lines.length} line(s) can account for at most ${bound}. Something other than rounding disagrees, and filing it would burn this till's counter value.`,
      { difference, bound },
    );
  }
  return {
    request,
    supplier,
    kind,
    typeName: `${kind === "standard" ? "01" : "02"}00000`,
    typeCode: TYPE_CODES[request.documentType],
    ...place,
    issueDate: date,
    issueTime: time,
    groups,
    allowance: given && allowanceKey ? { reason: given.reason, amount: allowanceAmount, group: groups.find((g) => `${g.category}:${g.percent}` === allowanceKey)! } : null,
    taxTotal,
    taxExclusive,
    taxInclusive,
    roundingAmount: difference,
    payable: gross,
  };
}
