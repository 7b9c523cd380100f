// The till QR: in the moment of a Saudi sale, its place in this device's chain and the five-field QR
// the receipt prints. It needs no key and no network, so every sale gets one.
import type { StatementDriver } from "../local-db/statement-driver";
import { readStoreSettings } from "../receipts/store-settings";
import { decimalText, taxOf } from "./amounts";
import { encodeBase64, sha256 } from "./base64";
import type { ChainStore } from "./chain-store";
import { assertPrintableQr } from "./printable-qr";
import { rowText, rowWhole, splitInclusive, taxSettingsAt, type TaxSettings } from "./sale-request";
import { encodeTlv, qrText } from "./tlv";

export class TillQrError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "TillQrError";
  }
}

export interface TillQr {
  readonly qr: string;
  readonly icv: number;
  readonly egsUnitUid: string;
  readonly invoiceHash: string;
  readonly previousHash: string;
  readonly uuid: string;
}

export interface TillQrScope {
  readonly db: StatementDriver;
  readonly chain: ChainStore;
  readonly tenantId: string;
  readonly shopName: () => string;
  readonly tax: TaxSettings;
}

/** The VAT a sale carries: its header tax, or the tax inside an inclusive sale's prices. */
export function saleVat(sale: { total: number; taxAmount: number; discount: number; itemTotals: readonly number[] }, tax: TaxSettings): number {
  if (sale.taxAmount !== 0) return sale.taxAmount;
  const rate = tax.taxRatePercent;
  if (!tax.taxInclusive || rate <= 0) return 0;
  if (sale.itemTotals.length === 0) return sale.total - splitInclusive(sale.total, rate, "SAR").net;
  const net = sale.itemTotals.reduce((s, t) => s + splitInclusive(t, rate, "SAR").net, 0) - splitInclusive(sale.discount, rate, "SAR").net;
  return taxOf(net, rate.toFixed(2));
}

export async function stampRecordedSale(scope: TillQrScope, invoiceUid: string): Promise<TillQr> {
  const { db, chain, tenantId } = scope;
  const vatNumber = (await readStoreSettings(db, tenantId)).get("store.tax_number")?.trim() ?? "";
  if (!vatNumber) throw new TillQrError("seller VAT number is not configured (store_settings 'store.tax_number'); a ZATCA QR cannot be generated without it");
  const invoice = await db.get(`SELECT "sold_at", "total", "tax_amount", "discount_amount", "currency", "status" FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ?`, [tenantId, invoiceUid]);
  if (!invoice) throw new TillQrError(`invoice ${invoiceUid} is not recorded in this replica; record the sale first`);
  if (invoice.status !== "completed") throw new TillQrError(`invoice ${invoiceUid} is '${String(invoice.status)}', not completed; refusing to stamp`);
  const soldAt = new Date(rowText(invoice.sold_at) ?? "");
  const total = rowWhole(invoice.total);
  if (Number.isNaN(soldAt.getTime()) || total === null) throw new TillQrError(`invoice ${invoiceUid} carries a sale time or total that cannot be read`);
  const items = await db.all(`SELECT "total" FROM "invoice_items" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL`, [tenantId, invoiceUid]);
  const vat = saleVat(
    { total, taxAmount: rowWhole(invoice.tax_amount) ?? 0, discount: rowWhole(invoice.discount_amount) ?? 0, itemTotals: items.map((r) => rowWhole(r.total) ?? 0) },
    taxSettingsAt(scope.tax, soldAt.toISOString()),
  );

  const position = await chain.nextChainPosition(chain.deviceId, invoiceUid);
  const entries = [
    { tag: 1, value: scope.shopName() },
    { tag: 2, value: vatNumber },
    { tag: 3, value: `${soldAt.toISOString().slice(0, 19)}Z` },
    { tag: 4, value: decimalText(total) },
    { tag: 5, value: decimalText(vat) },
  ];
  const qr = qrText(entries);
  const invoiceHash = encodeBase64(await sha256(encodeTlv(entries)));
  assertPrintableQr(qr);
  const uuid = crypto.randomUUID();
  await chain.commitChainPosition({ invoiceUid, invoiceHash, qr, uuid, xmlPath: null });
  return { qr, icv: position.icv, egsUnitUid: position.egsUnitUid, invoiceHash, previousHash: position.previousHash, uuid };
}
