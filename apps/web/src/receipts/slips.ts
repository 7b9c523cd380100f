// Quotation and gift-card slips: non-fiscal papers printed with the receipt's pieces.
import { barcodeFits } from "../sales/printer/printed-width";
import type { PrinterProfile } from "../sales/printer/printer-profile";
import { formatBareQuantity, formatDate, formatMoney, formatMoneyWithCurrency, type ReceiptMoney } from "./format";
import { directionOf, layoutMeasure, LayoutWriter, type ReceiptLayout, type TextStyle } from "./receipt-layout";
import { clipText, wrapText } from "./text-fit";

const SLIP_ZONE = "Africa/Cairo";
const BIG = { bold: true, scale: 2 } as const;

export class SlipBuilder {
  private readonly out: LayoutWriter;
  private readonly profile: PrinterProfile;

  constructor(profile: PrinterProfile, locale: string) {
    this.out = new LayoutWriter(profile.columns, directionOf(locale), layoutMeasure(profile, false));
    this.profile = profile;
  }

  get columns(): number {
    return this.out.columns;
  }

  /** Each wrapped line centred, over half the columns at double size. */
  centred(text: string | null | undefined, style: TextStyle = {}): this {
    if (!text) return this;
    for (const line of wrapText(this.out.measure, text, this.out.columnsAt(style))) this.out.centred(line, style);
    return this;
  }

  /**
   * A scannable CODE128 symbol with its digits below; a code the symbol cannot carry (outside printable
   * ASCII) or one wider than the paper is printed as text instead, so the label still names it.
   */
  barcode(code: string | null | undefined): this {
    if (!code) return this;
    if (barcodeFits(code, this.profile)) this.out.push({ kind: "barcode", data: code });
    else this.centred(code);
    return this;
  }

  line(label: string, value: string, bold = false): this {
    this.out.row(label, value, { bold });
    return this;
  }

  separator(char = "-"): this {
    this.out.rule(char);
    return this;
  }

  feed(lines: number): this {
    this.out.push({ kind: "feed", lines });
    return this;
  }

  clipped(text: string): this {
    this.out.atStart(clipText(this.out.measure, text, this.out.columns));
    return this;
  }

  finish(profile: PrinterProfile): ReceiptLayout {
    this.out.finish(profile);
    return this.out.layout();
  }
}

interface SlipHeading {
  readonly storeName: string;
  readonly address?: string | null;
  readonly phone?: string | null;
  readonly locale: string;
  readonly timeZone?: string | null;
  readonly title: string;
  readonly nonFiscalNotice: string;
}

export interface QuotationSlip extends SlipHeading {
  readonly number: string;
  readonly date: Date | string;
  readonly validUntil: string;
  readonly customerName?: string | null;
  readonly cashierName?: string | null;
  readonly lines: readonly { readonly name: string; readonly qty: number; readonly unitPrice: ReceiptMoney; readonly total: ReceiptMoney }[];
  readonly subtotal: ReceiptMoney;
  readonly discount: ReceiptMoney;
  readonly tax: ReceiptMoney;
  readonly total: ReceiptMoney;
  readonly holdNote: string;
  readonly labels: {
    readonly number: string;
    readonly date: string;
    readonly validUntil: string;
    readonly customer: string;
    readonly cashier: string;
    readonly subtotal: string;
    readonly discount: string;
    readonly tax: string;
    readonly total: string;
  };
}

export interface GiftCardSlip extends SlipHeading {
  readonly date: Date | string;
  readonly cashierName?: string | null;
  readonly value: ReceiptMoney;
  /** Already written for the reader; null when the card never expires. */
  readonly validUntil: string | null;
  readonly code: string;
  readonly keepCodeNote: string;
  readonly labels: {
    readonly date: string;
    readonly cashier: string;
    readonly value: string;
    readonly validUntil: string;
    readonly noExpiry: string;
    readonly code: string;
  };
}

function heading(slip: SlipBuilder, paper: SlipHeading): SlipBuilder {
  return slip.centred(paper.storeName, BIG).centred(paper.address).centred(paper.phone).separator();
}

export function layoutQuotationSlip(quotation: QuotationSlip, profile: PrinterProfile): ReceiptLayout {
  const { labels } = quotation;
  const slip = heading(new SlipBuilder(profile, quotation.locale), quotation)
    .centred(quotation.title, BIG)
    .centred(quotation.nonFiscalNotice, { bold: true })
    .separator()
    .line(labels.number, quotation.number)
    .line(labels.date, formatDate(quotation.date, quotation.timeZone ?? SLIP_ZONE))
    .line(labels.validUntil, quotation.validUntil, true);
  if (quotation.customerName) slip.line(labels.customer, quotation.customerName);
  if (quotation.cashierName) slip.line(labels.cashier, quotation.cashierName);
  slip.separator("=");
  for (const line of quotation.lines) {
    slip
      .clipped(line.name)
      .line(`${formatBareQuantity(line.qty)} x ${formatMoney(line.unitPrice)}`, formatMoney(line.total));
  }
  slip.separator();
  for (const [label, value] of [
    [labels.subtotal, quotation.subtotal],
    [labels.discount, quotation.discount],
    [labels.tax, quotation.tax],
  ] as const) {
    if (value.amount !== 0) slip.line(label, formatMoney(value));
  }
  return slip
    .line(labels.total, formatMoneyWithCurrency(quotation.total), true)
    .separator()
    .centred(quotation.holdNote)
    .centred(quotation.nonFiscalNotice, { bold: true })
    .finish(profile);
}

/** A code of more than two groups splits in two lines, the first holding the larger half. */
export function giftCodeLines(code: string): string[] {
  const groups = code.split("-");
  if (groups.length <= 2) return [code];
  const first = Math.ceil(groups.length / 2);
  return [groups.slice(0, first).join("-"), groups.slice(first).join("-")];
}

export function layoutGiftCardSlip(card: GiftCardSlip, profile: PrinterProfile): ReceiptLayout {
  const { labels } = card;
  const slip = heading(new SlipBuilder(profile, card.locale), card)
    .centred(card.title, { bold: true })
    .centred(card.nonFiscalNotice)
    .separator()
    .line(labels.date, formatDate(card.date, card.timeZone ?? SLIP_ZONE));
  if (card.cashierName) slip.line(labels.cashier, card.cashierName);
  slip.separator("=").line(labels.value, formatMoneyWithCurrency(card.value), true);
  if (card.validUntil) slip.line(labels.validUntil, card.validUntil);
  else slip.centred(labels.noExpiry);
  slip.separator().centred(labels.code);
  for (const line of giftCodeLines(card.code)) slip.centred(line, BIG);
  return slip.separator().centred(card.keepCodeNote).finish(profile);
}
