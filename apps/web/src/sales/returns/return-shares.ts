// What a return refunds: each item's payable share of the invoice total, paid back in proportion to the
// quantity returned, so that returning everything, in any number of returns, refunds exactly the payable.
import { allocate } from "../allocate";
import { scaledRound } from "../../common/money";
import { roundQuantity as roundQty } from "../../common/quantity";

/** The invoice total over the items' totals by largest remainder; a negative total weighs nothing. */
export const payableShares = (invoiceTotal: number, itemTotals: readonly number[]): number[] =>
  allocate(invoiceTotal, itemTotals.map((total) => Math.max(0, total)));

const thousandths = (qty: number): number => Math.round(qty * 1000);

/** The part of the payable that qty of the sold quantity stands for. */
function shareOf(payable: number, qty: number, sold: number): number {
  if (qty >= sold) return payable;
  return scaledRound(payable, thousandths(qty), thousandths(sold));
}

/** The refund for returning now after before had been returned. */
export function lineRefund(payable: number, sold: number, before: number, now: number): number {
  return shareOf(payable, roundQty(before + now), sold) - shareOf(payable, before, sold);
}

export type InvoiceStatus = "completed" | "partially_returned" | "fully_returned";

/** Only a sale with something left to give back takes a return: not a fully returned or voided one. */
export const takesReturns = (status: unknown): boolean => status === "completed" || status === "partially_returned";

/** Fully returned when every item is; partly when anything is; else as it was. */
export function statusAfter(items: readonly { sold: number; returned: number }[], current: string): string {
  if (items.length > 0 && items.every((item) => item.returned >= item.sold)) return "fully_returned";
  if (items.some((item) => item.returned > 0)) return "partially_returned";
  return current;
}
