// What the customer display is shown of the selling screen: the cart and its total, the payment dialog,
// and the sale just posted with its tenders, change and ZATCA code.
import type { DisplayLastSale, DisplaySaleState } from "../../customer-display/draft";
import type { Cart } from "../../sales/cart";
import type { SaleRecord } from "../../sales/posting/post-sale";
import type { PlanResult } from "../../sales/promotions";
import type { ShopSettings } from "../../sales/shop-settings";

export function displayedSale(sale: SaleRecord): DisplayLastSale {
  return {
    lines: sale.lines.map((line, i) => ({
      productName: line.productName,
      modifiersText: line.modifiersText ?? null,
      qty: line.qty,
      net: sale.receipt.lines[i]?.total ?? null,
    })),
    total: sale.receipt.total,
    tenders: sale.tenders.map((tender) => tender.amount.amount),
    change: sale.changeDue.amount,
    zatcaQr: sale.zatca?.qr ?? null,
  };
}

export function saleOnDisplay(
  view: { cart: Cart; plan: PlanResult; dialog: "payment" | "success" | null; lastSale: DisplayLastSale | null },
  settings: ShopSettings,
  language: string,
): DisplaySaleState {
  return {
    lines: view.cart.lines.map((line, i) => ({
      productName: line.productName,
      modifiersText: line.modifiersText ?? null,
      qty: line.qty,
      net: view.plan.lines[i]?.net.amount ?? null,
    })),
    grandTotal: view.plan.totals.grandTotal.amount,
    dialog: view.dialog,
    lastSale: view.lastSale,
    currency: settings.currency,
    country: settings.country,
    language,
  };
}
