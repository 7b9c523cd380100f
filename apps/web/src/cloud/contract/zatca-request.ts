import { z } from "zod";
import { minor } from "./common";

// What a till asks to have issued as a ZATCA document (or stamps itself). The cloud applies the same schema
// to the requests it receives, so a request the till can build is one the cloud accepts.
const money = z.object({ amount: minor, currency: z.string().length(3) });
const taxCategory = z.enum(["S", "Z", "E", "O"]);
const percent = z.string().regex(/^\d{1,3}(\.\d{1,2})?$/);
const text = (max: number) => z.string().min(1).max(max);

const address = z.object({
  streetName: z.string().optional(),
  buildingNumber: z.string().optional(),
  citySubdivisionName: z.string().optional(),
  cityName: z.string().optional(),
  postalZone: z.string().optional(),
  countryCode: z.string().default("SA"),
});

/** A Saudi VAT registration number: 15 digits, the first and the last being 3. */
export const SAUDI_VAT_NUMBER = /^3\d{13}3$/;
export const BUYER_VAT_MESSAGE = "رقم ضريبة القيمة المضافة للمشتري 15 رقمًا أولها وآخرها 3 | The buyer's VAT number must be 15 digits, the first and last being 3";

export const zatcaBuyerSchema = z.object({
  name: text(200),
  vatNumber: z.string().regex(SAUDI_VAT_NUMBER, BUYER_VAT_MESSAGE).optional(),
  identification: z.object({ schemeId: text(8), id: text(64) }).optional(),
  address: address.optional(),
});

export const zatcaLineSchema = z.object({
  name: text(200),
  quantity: z.string().regex(/^\d+(\.\d{1,6})?$/),
  unitCode: text(8).default("PCE"),
  netAmount: money,
  taxAmount: money,
  unitPrice: money,
  taxCategory: taxCategory.default("S"),
  taxPercent: percent,
  exemptionReasonCode: z.string().optional(),
  exemptionReason: z.string().optional(),
});

export const zatcaAllowanceSchema = z.object({
  reason: text(300),
  amount: money,
  taxAmount: money,
  taxCategory: taxCategory.default("S"),
  taxPercent: percent,
});

const groupKey = (category: string, percentText: string) => `${category}:${percentText}`;

export const zatcaInvoiceRequestSchema = z
  .object({
    invoiceUid: text(64),
    egsUnitUid: text(64),
    branchUid: z.string().optional(),
    invoiceNumber: text(64),
    documentType: z.enum(["invoice", "creditNote", "debitNote"]).default("invoice"),
    issuedAt: z.iso.datetime({ offset: true }),
    currency: z.string().length(3).default("SAR"),
    supplyDate: z.iso.date().optional(),
    buyer: zatcaBuyerSchema.optional(),
    lines: z.array(zatcaLineSchema).min(1).max(500),
    allowance: zatcaAllowanceSchema.optional(),
    taxTotal: money,
    netTotal: money,
    grossTotal: money,
    paymentMeansCode: z.string().regex(/^\d{1,3}$/).optional(),
    billingReferenceId: z.string().min(1).optional(),
    reason: z.string().min(1).optional(),
  })
  .superRefine((r, ctx) => {
    const issue = (message: string) => ctx.addIssue({ code: "custom", message });
    if (r.documentType !== "invoice") {
      if (!r.billingReferenceId) issue("a credit or debit note must name the invoice it adjusts (KSA-10)");
      if (!r.reason) issue("a credit or debit note must state the reason for issuance (KSA-10)");
    }
    const amounts = [r.taxTotal, r.netTotal, r.grossTotal, ...r.lines.flatMap((l) => [l.netAmount, l.taxAmount, l.unitPrice])];
    if (r.allowance) amounts.push(r.allowance.amount, r.allowance.taxAmount);
    const currencies = [...new Set([r.currency, ...amounts.map((m) => m.currency)])];
    if (currencies.length > 1) issue(`one invoice, one currency; got ${currencies.join(", ")}`);
    const nets = r.lines.reduce((s, l) => s + l.netAmount.amount, 0);
    const taxes = r.lines.reduce((s, l) => s + l.taxAmount.amount, 0);
    if (r.netTotal.amount !== nets) issue(`netTotal ${r.netTotal.amount} is not the sum of the line nets ${nets}`);
    if (r.taxTotal.amount !== taxes) issue(`taxTotal ${r.taxTotal.amount} is not the sum of the line taxes ${taxes}`);
    const allowance = r.allowance;
    const expectedGross = nets + taxes - (allowance?.amount.amount ?? 0) - (allowance?.taxAmount.amount ?? 0);
    if (r.grossTotal.amount !== expectedGross) issue(`grossTotal ${r.grossTotal.amount} is not netTotal + taxTotal - allowance (${expectedGross})`);
    if (allowance) {
      const key = groupKey(allowance.taxCategory, allowance.taxPercent);
      const against = r.lines.filter((l) => groupKey(l.taxCategory, l.taxPercent) === key);
      if (allowance.amount.amount <= 0) issue("the allowance is above zero");
      if (against.length === 0) issue(`the allowance is against VAT category ${key}, which no line carries`);
      else if (allowance.amount.amount > against.reduce((s, l) => s + l.netAmount.amount, 0)) issue("the allowance is larger than what it comes off");
    }
    if (r.buyer?.vatNumber && !r.buyer.address) issue("a buyer with a VAT number needs an address (BR-KSA-63)");
    r.lines.forEach((l, i) => {
      if (l.taxCategory !== "S" && !l.exemptionReasonCode) issue(`line ${i + 1} of category ${l.taxCategory} needs an exemption reason code`);
    });
  });

export type ZatcaInvoiceRequest = z.infer<typeof zatcaInvoiceRequestSchema>;
export type ZatcaInvoiceRequestInput = z.input<typeof zatcaInvoiceRequestSchema>;
export type ZatcaLine = z.infer<typeof zatcaLineSchema>;
export type ZatcaMoney = z.infer<typeof money>;
