// Posting a paid cart: settle the tenders, record the sale in one transaction, then link what it came
// from. Once the sale is recorded it stands: a link that fails only leaves a notice.
import { logWarning } from "../../common/log";
import type { ShopRepository } from "../../local-db/repository/shop-repository";
import { StoredValueSaleError } from "../../local-db/repository/sale-errors";
import type { SaleRequest, SaleResult } from "../../local-db/repository/sale-request";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { CartLine } from "../cart";
import type { Money } from "../../common/money";
import type { Notice } from "../notice";
import type { PostSale } from "../selling-state";
import type { Tender } from "../settlement";
import type { CartTotals } from "../totals";
import { linkConvertedInvoice } from "./convert-link";
import type { OnlineOrderLinks } from "./online-order-links";
import { saleRequestOf, type DonationPartner } from "./sale-request-of";
import { settleSale } from "./settle-sale";

/** The sale as the screen shows it once posted. */
export interface SaleRecord {
  readonly receipt: SaleResult;
  readonly changeDue: Money;
  readonly deferredAmount: Money;
  readonly tenders: readonly Tender[];
  readonly lines: readonly CartLine[];
  readonly totals: CartTotals;
  readonly customerName: string | null;
  readonly soldAt: string;
  readonly donation: Money | null;
  /** What did not go as it should after the sale was recorded, and what the cashier should know. */
  readonly notices: readonly Notice[];
}

export interface PostingScope {
  readonly db: StatementDriver;
  readonly repository: Pick<ShopRepository, "tenantId" | "recordSale">;
  /** This till's open shift, read as each sale is posted. */
  readonly shiftUid: () => string | null | Promise<string | null>;
  /** The charity of the round-up donation, named in the interface language; null when none is set. */
  readonly donationPartner: () => DonationPartner | null;
  readonly onlineOrders?: OnlineOrderLinks;
  /** The restaurant's settling of the sold parts off the table order. */
  readonly settleTableOrder?: (request: { orderUid: string; invoiceUid: string; parts?: unknown }) => Promise<unknown>;
  readonly now?: () => Date;
}

/** A quantity as the notice shows it: whole, or with three decimals. */
const shownQty = (qty: number): string => (Number.isInteger(qty) ? String(qty) : qty.toFixed(3));

async function noticeOnFailure(key: string, what: string, step: () => Promise<unknown>): Promise<Notice | null> {
  try {
    await step();
    return null;
  } catch (error) {
    logWarning(`the sale stands, but ${what} failed`, error);
    return { key };
  }
}

/** The posting step of the selling session: nothing is written when it answers "refused". */
export function createPostSale(scope: PostingScope): PostSale<SaleRecord> {
  return async (handoff) => {
    const { cart, plan } = handoff;
    const tenantId = scope.repository.tenantId;
    const settled = await settleSale(scope.db, tenantId, cart, plan.totals.grandTotal, handoff);
    if (!settled.ok) return { status: "refused", notice: { key: settled.key } };
    const soldAt = (scope.now ?? (() => new Date()))().toISOString();
    let request: SaleRequest;
    let receipt: SaleResult;
    try {
      request = saleRequestOf(handoff, { shiftUid: await scope.shiftUid(), soldAt, partner: scope.donationPartner() });
      receipt = await scope.repository.recordSale(request);
    } catch (error) {
      logWarning("a sale could not be posted", error);
      return { status: "refused", notice: { key: error instanceof StoredValueSaleError ? "errors.storedValueRefused" : "errors.saveFailed" } };
    }

    const invoiceUid = receipt.invoiceUid;
    const links = handoff.links ?? {};
    const notices: Notice[] = [];
    const table = links.tableOrder;
    if (table) {
      const settle = scope.settleTableOrder;
      const notice = await noticeOnFailure("errors.tableSettleFailed", "settling the table order", async () => {
        if (!settle) throw new Error("no table settling is wired to this till");
        await settle({ orderUid: table.orderUid, invoiceUid, parts: table.parts });
      });
      if (notice) notices.push(notice);
    }
    if (links.onlineOrder) {
      const orders = scope.onlineOrders;
      if (orders) await orders.link(links.onlineOrder.orderUid, invoiceUid).catch((e: unknown) => logWarning("could not keep an online order's link", e));
      else logWarning(`no online-order link is wired: order ${links.onlineOrder.orderUid} stays unlinked`);
    }
    for (const [uid, table, key] of [
      [links.quotationUid, "quotations", "errors.quotationLinkFailed"],
      [links.appointmentUid, "appointments", "errors.appointmentLinkFailed"],
    ] as const) {
      if (!uid) continue;
      const notice = await noticeOnFailure(key, `linking ${table} ${uid}`, () =>
        linkConvertedInvoice(scope.db, tenantId, table, uid, invoiceUid, soldAt),
      );
      if (notice) notices.push(notice);
    }
    receipt.lines.forEach((line, i) => {
      if (line.soldFromExpiredQty > 0) {
        notices.push({ key: "stock.expiredSold", values: { name: cart.lines[i]!.productName, qty: shownQty(line.soldFromExpiredQty) } });
      }
    });

    const sale: SaleRecord = {
      receipt,
      changeDue: settled.settlement.changeDue,
      deferredAmount: settled.settlement.deferredAmount,
      tenders: handoff.tenders,
      lines: cart.lines,
      totals: plan.totals,
      customerName: cart.customer?.name ?? null,
      soldAt,
      donation: request.donation?.amount ?? null,
      notices,
    };
    return { status: "posted", sale };
  };
}
