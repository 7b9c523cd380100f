// A posted sale as the sales screen holds it, with only the fields a receipt reads.
import type { CartLine } from "../../sales/cart";
import { fixedDiscount, NO_DISCOUNT } from "../../sales/discount";
import { money } from "../../common/money";
import type { SaleRecord } from "../../sales/posting/post-sale";

export const sar = (amount: number) => money(amount, "SAR");

const cartLine = (name: string, qty: number, price: number, discount = 0, modifiersText?: string) =>
  ({
    productUid: name,
    unitUid: null,
    unitName: "",
    qty,
    unitPrice: sar(price),
    costPrice: sar(0),
    lineDiscount: discount ? fixedDiscount(sar(discount)) : NO_DISCOUNT,
    productName: name,
    ...(modifiersText ? { modifiersText } : {}),
  }) as unknown as CartLine;

// Only the fields a receipt reads; the rest of a posted sale does not concern it.
export const record = {
  receipt: { invoiceNumber: "POS-1", subtotal: 3000, total: 3050, lines: [{ total: 2000 }, { total: 500 }] },
  changeDue: sar(0),
  tenders: [
    { method: "card", amount: sar(3000), refNumber: "T1;auth=A;rrn=1;tid=T;card=1234" },
    { method: "cash", amount: sar(50) },
  ],
  lines: [cartLine("Coffee", 2, 1000), cartLine("Tea", 1, 1000, 500, "(no sugar)")],
  totals: { grandTotal: sar(3050), discountTotal: sar(500), taxAmount: sar(398) },
  customerName: null,
  soldAt: "2026-03-01T10:00:00.000Z",
  donation: sar(50),
} as unknown as SaleRecord;

