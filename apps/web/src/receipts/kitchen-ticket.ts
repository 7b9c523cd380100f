// The ticket a kitchen printer prints for one station's share of a table order.
import type { PrinterProfile } from "../sales/printer/printer-profile";
import { formatDate, timeZoneFor } from "./format";
import { directionOf, layoutMeasure, LayoutWriter, type ReceiptLayout } from "./receipt-layout";
import { wrapText } from "./text-fit";

export interface KitchenTicketLine {
  readonly name: string;
  readonly qty: number;
  readonly unitName?: string | null;
  readonly modifiers?: readonly string[] | null;
  readonly note?: string | null;
}

export interface KitchenTicketLabels {
  readonly title: string;
  readonly ticket: string;
  readonly time: string;
  readonly waiter?: string | null;
  readonly note?: string | null;
  /** Given for a cancellation ticket. */
  readonly cancel?: string | null;
  readonly cancelHint?: string | null;
  /** Given for a reprint. */
  readonly reprint?: string | null;
}

export interface KitchenTicket {
  readonly locale: string;
  readonly timeZone?: string | null;
  readonly country?: string | null;
  readonly tableName: string;
  readonly stationName?: string | null;
  readonly ticketNumber: string;
  readonly sentAt: Date | string;
  readonly waiterName?: string | null;
  readonly lines: readonly KitchenTicketLine[];
  readonly labels: KitchenTicketLabels;
}

function kitchenQuantity(qty: number): string {
  if (!Number.isFinite(qty) || qty <= 0) throw new RangeError(`a kitchen quantity must be positive, got ${qty}`);
  return Number.isInteger(qty) ? String(qty) : qty.toFixed(3);
}

const BIG = { bold: true, scale: 2 } as const;

function kitchenLine(out: LayoutWriter, line: KitchenTicketLine, qtyLabel: string, qtyWidth: number, labels: KitchenTicketLabels): void {
  const name = Number.isInteger(line.qty) || !line.unitName ? line.name : `${line.name} (${line.unitName})`;
  const half = out.columnsAt(BIG);
  const nameWidth = half - qtyWidth - 1;
  if (nameWidth >= 8) {
    wrapText(out.measure, name, nameWidth).forEach((text, index) => {
      out.cellsRow(
        [
          { text: index === 0 ? qtyLabel : "", width: qtyWidth },
          { text: "", width: 1 },
          { text, width: nameWidth },
        ],
        BIG,
      );
    });
  } else {
    out.atStart(qtyLabel, BIG);
    for (const text of wrapText(out.measure, name, half)) out.atStart(text, BIG);
  }
  for (const modifier of line.modifiers ?? []) {
    for (const text of wrapText(out.measure, `+ ${modifier}`, out.columns)) out.atStart(text, { bold: true });
  }
  if (line.note) {
    const note = labels.note ? `${labels.note}: ${line.note}` : line.note;
    for (const text of wrapText(out.measure, note, out.columns)) out.atStart(text, { bold: true });
  }
}

export function layoutKitchenTicket(
  ticket: KitchenTicket,
  profile: PrinterProfile,
  { raster = false }: { raster?: boolean } = {},
): ReceiptLayout {
  if (ticket.lines.length === 0) throw new RangeError("a kitchen ticket must carry at least one line");
  const out = new LayoutWriter(profile.columns, directionOf(ticket.locale), layoutMeasure(profile, raster));
  const { labels } = ticket;
  const quantityLabels = ticket.lines.map((line) => {
    const qty = kitchenQuantity(line.qty);
    return out.direction === "rtl" ? `\u00d7 ${qty}` : `${qty} \u00d7`;
  });
  const qtyWidth = Math.max(...quantityLabels.map(out.measure));

  out.centred(labels.title, { bold: true });
  if (labels.cancel) {
    out.rule("#");
    out.centred(labels.cancel, BIG);
    out.rule("#");
    out.centred(labels.cancelHint, { bold: true });
    out.rule("-");
  } else if (labels.reprint) {
    out.rule("*");
    out.centred(labels.reprint, { bold: true });
    out.rule("*");
  } else {
    out.rule("-");
  }
  out.centred(ticket.tableName.trim(), BIG);
  out.centred(ticket.stationName?.trim(), BIG);
  out.rule("-");
  out.row(labels.ticket, ticket.ticketNumber);
  out.row(labels.time, formatDate(ticket.sentAt, timeZoneFor(ticket.timeZone, ticket.country)));
  if (labels.waiter && ticket.waiterName) out.row(labels.waiter, ticket.waiterName);
  out.rule("=");
  ticket.lines.forEach((line, index) => {
    if (index > 0) out.rule("-");
    kitchenLine(out, line, quantityLabels[index] as string, qtyWidth, labels);
  });
  out.rule("=");
  out.finish(profile);
  return out.layout();
}
