// Recording a sale: checks that need no database first, then one transaction that reads what the sale
// needs (branch, number, units, recipes, batches, stored value) and then writes every row with its outbox
// event. Any failure inside rolls everything back, the invoice number included.
import { newUlid } from "../../common/ulid";
import { roundQuantity } from "../../common/quantity";
import { multiplyMoney, roundHalfAwayFromZero } from "../../common/money";
import type { StatementDriver } from "../statement-driver";
import { localDate } from "../../common/local-date";
import { batchBalancesMany } from "./batches";
import { resolveDeviceBranch } from "./branch";
import { shelfOf, type ShelfBatch } from "./fefo";
import { unusableState } from "./gift-cards";
import { couponRecount } from "./invoices";
import { checkDonation, checkLoyalty, checkMoney, checkRedemptions, donationParts } from "./sale-checks";
import { RecipeSaleError, SaleRequestError, StoredValueSaleError } from "./sale-errors";
import { LAST_INVOICE_NUMBER_KEY, nextInvoiceNumber } from "./sale-numbers";
import { readCatalogueFacts, readHolders, holderKey, type CatalogueFacts, type RecipeLine } from "./sale-reads";
import type { SaleLineResult, SaleRequest, SaleResult } from "./sale-request";
import { lineStock } from "./sale-stock";
import { PostedRows } from "./record-sale-rows";
import { WriteList, type RowValues } from "./write-list";

/** Where the till keeps the cart being sold; the posting removes it with the sale, so it cannot come back. */
export const OPEN_CART_KEY = "sales:open_cart";

export interface PostingContext {
  readonly tenantId: string;
  readonly deviceId: string;
  readonly newId?: () => string;
  readonly now?: () => Date;
  /**
   * The branch the last posting of this repository resolved. With it the batches of the sale's products are
   * read together with the other reads, one round trip fewer; they are read again when the branch resolved
   * now differs or a recipe names other products.
   */
  readonly lastBranch?: { value?: string };
}

interface LineFigures {
  readonly total: number;
  readonly grossQty: number;
}

/** Cost per unit of a composite line: its components' base cost × quantity per unit, × the unit's factor. */
function compositeUnitCost(recipe: readonly RecipeLine[], factor: number): number {
  return roundHalfAwayFromZero(recipe.reduce((sum, line) => sum + line.componentCost * line.qtyPerUnit, 0) * factor);
}

function checkedRecipe(facts: CatalogueFacts, productUid: string): readonly RecipeLine[] {
  const recipe = facts.recipes.get(productUid) ?? [];
  if (recipe.length === 0) throw new RecipeSaleError(productUid, "RECIPE_MISSING");
  if (recipe.some((line) => line.componentKind === "composite")) throw new RecipeSaleError(productUid, "RECIPE_NESTED");
  return recipe;
}

function saleDate(text: string): Date {
  const at = new Date(text);
  if (Number.isNaN(at.getTime())) throw new SaleRequestError(`soldAt is not a time: ${text}`);
  return at;
}

export async function recordSale(driver: StatementDriver, context: PostingContext, request: SaleRequest): Promise<SaleResult> {
  const { tenantId, deviceId } = context;
  const newId = context.newId ?? (() => newUlid());
  if (request.lines.length === 0) throw new SaleRequestError("a sale needs at least one line");
  checkLoyalty(request);
  checkMoney(request);
  checkRedemptions(request);

  const now = (context.now ?? (() => new Date()))();
  const createdAt = now.toISOString();
  const soldAt = request.soldAt ?? createdAt;
  const soldOn = saleDate(soldAt);
  const saleDay = localDate(soldOn);
  const invoiceUid = request.uid ?? newId();
  const currency = request.currency;

  const lineFigures: LineFigures[] = request.lines.map((line) => ({
    total: multiplyMoney(line.unitPrice, roundQuantity(line.qty)).amount - line.discount.amount,
    grossQty: roundQuantity(line.qty),
  }));
  const subtotal = lineFigures.reduce((sum, f) => sum + f.total, 0);
  const total = subtotal - request.discount.amount + request.tax.amount;
  checkDonation(request, total);

  return driver.transaction(async (tx) => {
    // Reads: those that need nothing but the request go together; the batches need the recipes.
    const productUids = [...new Set(request.lines.flatMap((l) => (l.productUid === null ? [] : [l.productUid])))];
    const unitUids = [...new Set(request.lines.flatMap((l) => (l.unitUid === null ? [] : [l.unitUid])))];
    const redemptions = request.storedValue ?? [];
    const guess = context.lastBranch?.value;
    const [branch, invoiceNumber, facts, holders, guessed] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, deviceId),
      request.invoiceNumber ?? nextInvoiceNumber(tx, tenantId, deviceId, soldOn),
      readCatalogueFacts(tx, tenantId, productUids, unitUids),
      readHolders(tx, tenantId, currency, redemptions),
      guess === undefined ? null : batchBalancesMany(tx, tenantId, guess, productUids),
    ]);
    if (context.lastBranch) context.lastBranch.value = branch;
    const factorOf = (unitUid: string | null): number => {
      if (unitUid === null) return 1;
      const factor = facts.factors.get(unitUid);
      if (factor === undefined) throw new Error(`unknown product unit ${unitUid}: cannot convert quantity to base units`);
      return factor;
    };
    const plans = request.lines.map((line, index) => {
      const factor = factorOf(line.unitUid);
      const composite = line.productUid !== null && facts.kinds.get(line.productUid) === "composite";
      const recipe = composite ? checkedRecipe(facts, line.productUid!) : null;
      const qty = lineFigures[index]!.grossQty;
      const baseQtyDelta = line.productUid === null || composite ? 0 : roundQuantity(-qty * factor);
      const costPrice = recipe ? { amount: compositeUnitCost(recipe, factor), currency } : line.costPrice;
      return { line, factor, recipe, qty, baseQtyDelta, costPrice, total: lineFigures[index]!.total };
    });
    const stocked = plans.flatMap((p) =>
      p.recipe ? p.recipe.map((r) => r.componentUid) : p.baseQtyDelta !== 0 ? [p.line.productUid!] : [],
    );
    const read = new Set(productUids);
    const balances =
      guessed !== null && guess === branch && stocked.every((uid) => read.has(uid))
        ? guessed
        : await batchBalancesMany(tx, tenantId, branch, stocked);
    const shelves = new Map<string, ShelfBatch[]>([...balances].map(([uid, batches]) => [uid, shelfOf(batches)]));

    // Stored value that the database must vouch for.
    const taken = new Map<string, number>();
    const storedValue = redemptions.map((r) => {
      const key = holderKey(r.holderKind, r.holderUid);
      const held = holders.get(key) ?? { balance: 0, card: null };
      if (r.holderKind === "gift_card") {
        const card = held.card;
        if (!card) throw new StoredValueSaleError("UNKNOWN_CARD", r.holderKind, r.holderUid);
        if (card.currency !== currency) throw new StoredValueSaleError("WRONG_CURRENCY", r.holderKind, r.holderUid);
        const state = unusableState(card, saleDay);
        if (state !== null) {
          throw new StoredValueSaleError("CARD_NOT_USABLE", r.holderKind, r.holderUid, `gift card ${r.holderUid} is ${state}`);
        }
      }
      const before = held.balance - (taken.get(key) ?? 0);
      if (before < r.amount.amount) throw new StoredValueSaleError("INSUFFICIENT_BALANCE", r.holderKind, r.holderUid);
      taken.set(key, (taken.get(key) ?? 0) + r.amount.amount);
      return { ...r, ledgerUid: newId(), balanceAfter: before - r.amount.amount };
    });

    // Writes: the rows in the order they are told, each table's in one statement, and their events in one more.
    const rows = new PostedRows(newId, createdAt);
    const staffUid = request.staffUid ?? null;
    const lineResults: SaleLineResult[] = [];
    let profit = -request.discount.amount;
    const itemRows: (RowValues & { uid: string })[] = [];
    const movementRows: (RowValues & { uid: string })[][] = [];
    for (const plan of plans) {
      const { line } = plan;
      const cost = multiplyMoney(plan.costPrice, plan.qty).amount;
      const lineProfit = plan.total - cost;
      profit += lineProfit;
      const itemUid = line.uid ?? newId();
      const modifiers = line.modifiersText?.trim() ?? "";
      itemRows.push({
        uid: itemUid,
        tenant_id: tenantId,
        invoice_uid: invoiceUid,
        product_uid: line.productUid,
        product_name: line.productName,
        unit_uid: line.unitUid,
        unit_name: line.unitName === "" ? null : line.unitName,
        conversion_factor: line.unitUid === null ? null : plan.factor,
        modifiers_text: modifiers === "" ? null : modifiers,
        price_overridden: line.priceOverridden ? 1 : 0,
        approved_by_staff_uid: line.priceOverridden ? (line.approvedByStaffUid ?? null) : null,
        qty: plan.qty,
        unit_price: line.unitPrice.amount,
        cost_price: plan.costPrice.amount,
        discount: line.discount.amount,
        total: plan.total,
        profit: lineProfit,
        created_at: createdAt,
        updated_at: createdAt,
        deleted_at: null,
      });
      const { movements, draws } = lineStock(plan, {
        shelves,
        saleDay,
        allowExpired: request.allowExpired === true,
        movement: (productUid, unitUid, qtyDelta, batchUid, notes) => ({
          uid: newId(),
          tenant_id: tenantId,
          product_uid: productUid,
          unit_uid: unitUid,
          qty_delta: qtyDelta,
          reason: "sale",
          ref_type: "invoice",
          ref_uid: invoiceUid,
          device_uid: deviceId,
          staff_uid: staffUid,
          notes,
          batch_uid: batchUid,
          created_at: createdAt,
          branch_uid: branch,
        }),
      });
      movementRows.push(movements);
      lineResults.push({
        uid: itemUid,
        productUid: line.productUid,
        total: plan.total,
        profit: lineProfit,
        baseQtyDelta: plan.baseQtyDelta,
        expired: draws.flatMap((d) => d.expired),
        soldFromExpiredQty: roundQuantity(draws.reduce((sum, d) => sum + d.fromExpiredQty, 0)),
      });
    }

    const donation = request.donation ?? null;
    rows.insert("invoices", {
      uid: invoiceUid,
      tenant_id: tenantId,
      invoice_number: invoiceNumber,
      subtotal,
      discount_amount: request.discount.amount,
      coupon_uid: request.couponUid ?? null,
      tax_amount: request.tax.amount,
      total,
      profit,
      currency,
      status: request.status ?? "completed",
      customer_uid: request.customerUid ?? null,
      customer_name: request.customerName ?? null,
      customer_phone: request.customerPhone ?? null,
      shift_uid: request.shiftUid ?? null,
      staff_uid: staffUid,
      device_uid: deviceId,
      notes: request.notes ?? null,
      approved_by_staff_uid: null,
      ...(donation ? { donation_minor: donation.amount.amount } : {}),
      table_order_uid: request.tableOrderUid ?? null,
      appointment_uid: request.appointmentUid ?? null,
      sold_at: soldAt,
      zatca_egs_unit_uid: null,
      zatca_uuid: null,
      zatca_icv: null,
      zatca_hash: null,
      zatca_prev_hash: null,
      zatca_qr: null,
      zatca_status: null,
      zatca_xml_path: null,
      created_at: createdAt,
      updated_at: createdAt,
      deleted_at: null,
      branch_uid: branch,
    });
    itemRows.forEach((item, index) => {
      rows.insert("invoice_items", item);
      for (const row of movementRows[index]!) rows.insert("stock_movements", row);
    });
    for (const payment of request.payments) {
      rows.insert("invoice_payments", {
        uid: payment.uid ?? newId(),
        tenant_id: tenantId,
        invoice_uid: invoiceUid,
        method: payment.method,
        amount: payment.amount.amount,
        ref_number: payment.refNumber ?? null,
        created_at: createdAt,
        updated_at: createdAt,
        deleted_at: null,
      });
    }
    const vouchers = donation
      ? donationParts(request, total).map((part) => {
          const uid = newId();
          const voucherNumber = `SDQ-${uid.slice(-8)}`;
          rows.insert("vouchers", {
            uid,
            tenant_id: tenantId,
            voucher_number: voucherNumber,
            type: "receipt",
            amount: part.amount,
            currency,
            category: "sadaqah",
            party_type: "charity",
            party_uid: donation.partnerId,
            party_name: donation.partnerName,
            payment_method: part.method,
            shift_uid: request.shiftUid ?? null,
            staff_uid: staffUid,
            notes: invoiceNumber,
            created_at: createdAt,
            updated_at: createdAt,
            deleted_at: null,
            branch_uid: branch,
          });
          return { uid, voucherNumber, paymentMethod: part.method, amount: part.amount };
        })
      : [];
    for (const r of storedValue) {
      rows.insert("stored_value_ledger", {
        uid: r.ledgerUid,
        tenant_id: tenantId,
        holder_kind: r.holderKind,
        holder_uid: r.holderUid,
        amount_delta: -r.amount.amount,
        currency,
        reason: "redeem",
        invoice_uid: invoiceUid,
        return_uid: null,
        staff_uid: staffUid,
        device_uid: deviceId,
        created_at: createdAt,
      });
    }
    const loyalty = request.loyalty ?? null;
    if (loyalty?.customerUid) {
      for (const [reason, delta] of [["burn", -loyalty.burnPoints], ["earn", loyalty.earnPoints]] as const) {
        if (delta === 0) continue;
        rows.insert("loyalty_transactions", {
          uid: newId(),
          tenant_id: tenantId,
          customer_uid: loyalty.customerUid,
          invoice_uid: invoiceUid,
          points_delta: delta,
          reason,
          staff_uid: staffUid,
          created_at: createdAt,
        });
      }
    }
    const writes = new WriteList(newId, createdAt);
    for (const statement of rows.statements()) writes.raw(statement);
    // The recount counts this invoice, so it follows the invoice's INSERT.
    if (request.couponUid) writes.raw(couponRecount(tenantId, createdAt, [request.couponUid]));
    if (request.invoiceNumber === undefined) writes.meta(LAST_INVOICE_NUMBER_KEY, invoiceNumber);
    // A crash just after the commit must not bring the sold cart back to be posted twice.
    writes.meta(OPEN_CART_KEY, null);
    await writes.send(tx, { last: true });

    return {
      invoiceUid,
      invoiceNumber,
      subtotal,
      discount: request.discount.amount,
      tax: request.tax.amount,
      total,
      profit,
      lines: lineResults,
      couponUid: request.couponUid ?? null,
      storedValue: storedValue.map((r) => ({
        holderKind: r.holderKind,
        holderUid: r.holderUid,
        ledgerUid: r.ledgerUid,
        amount: r.amount.amount,
        balanceAfter: r.balanceAfter,
      })),
      donation: donation
        ? { amount: donation.amount.amount, partnerName: donation.partnerName, partnerId: donation.partnerId, vouchers }
        : null,
      loyalty:
        loyalty?.customerUid && (loyalty.earnPoints > 0 || loyalty.burnPoints > 0)
          ? { customerUid: loyalty.customerUid, earned: loyalty.earnPoints, burned: loyalty.burnPoints }
          : null,
      outboxUids: rows.outboxUids,
    };
  });
}
