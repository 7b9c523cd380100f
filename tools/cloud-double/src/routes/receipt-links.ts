import { randomBytes } from "node:crypto";
import { publicReceiptSchema, receiptLinkSchema } from "@wendrilo/web/cloud/contract/receipts";
import { basketSoldSchema, claimSchema } from "@wendrilo/web/cloud/contract/scan-and-go";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, rowsOf, text, type ShopCaller } from "./answer.js";

// Receipt links open an invoice the shop synced, for whoever holds the link's token, until it expires.
const LINK_DAYS = 30;

function link(ctx: Context, { tenant }: ShopCaller) {
  const invoiceUid = ctx.params[0] ?? "";
  if (!rowsOf(tenant, "invoices").some((row) => row.uid === invoiceUid)) return notFound("invoice", "فاتورة");
  const token = randomBytes(24).toString("base64url");
  const expiresAt = new Date(Date.now() + LINK_DAYS * 86_400_000).toISOString();
  areasOf(tenant).receiptLinks.push({ token, invoiceUid, expiresAt });
  const origin = `http://${ctx.headers.host ?? "127.0.0.1"}`;
  return reply(receiptLinkSchema, { url: `${origin}/r/${token}`, token, expiresAt }, 201);
}

const linkGone = () => refusal(404, "receipt_link_not_found", "This receipt link is not valid or has expired.", "رابط الإيصال غير صالح أو انتهت صلاحيته.");

// Asked by anyone with the link: no bearer, and nothing beyond the one receipt.
function view(ctx: Context) {
  const token = text(record(ctx.body).token);
  if (!token) return invalidBody("token");
  for (const tenant of ctx.double.world.tenants) {
    const found = areasOf(tenant).receiptLinks.find((l) => l.token === token);
    if (!found) continue;
    if (Date.parse(found.expiresAt) <= Date.now()) return linkGone();
    const invoice = rowsOf(tenant, "invoices").find((row) => row.uid === found.invoiceUid);
    if (!invoice) return linkGone();
    const lines = rowsOf(tenant, "invoice_items")
      .filter((row) => row.invoice_uid === found.invoiceUid)
      .map((row) => ({ name: text(row.product_name), quantity: Number(row.qty ?? 0), total: Number(row.total ?? Number(row.qty ?? 0) * Number(row.unit_price ?? 0)) }));
    return reply(publicReceiptSchema, {
      shopName: tenant.name,
      invoiceNumber: text(invoice.invoice_number),
      issuedAt: text(invoice.sold_at) || text(invoice.created_at),
      currency: text(invoice.currency),
      total: Number(invoice.total ?? 0),
      lines,
    });
  }
  return linkGone();
}

// A shopper's self-scanned basket, claimed at the till by the code on the shopper's phone.
function claim(ctx: Context, { tenant }: ShopCaller) {
  const code = text(record(ctx.body).code);
  if (!code) return invalidBody("code");
  const basket = areasOf(tenant).scanAndGo.find((b) => b.code === code && b.invoiceUid === null);
  if (!basket) return refusal(404, "basket_not_found", "No open basket has this code.", "لا توجد سلة مفتوحة بهذا الرمز.");
  return reply(claimSchema, { basketUid: basket.basketUid, items: basket.items, total: basket.total });
}

function basketSold(ctx: Context, { tenant }: ShopCaller) {
  const body = record(ctx.body);
  const basket = areasOf(tenant).scanAndGo.find((b) => b.basketUid === text(body.basketUid));
  if (!basket) return refusal(404, "basket_not_found", "No open basket has this code.", "لا توجد سلة مفتوحة بهذا الرمز.");
  const invoiceUid = text(body.invoiceUid);
  if (!invoiceUid) return invalidBody("invoiceUid");
  if (basket.invoiceUid !== null && basket.invoiceUid !== invoiceUid) return refusal(409, "invoice_already_linked", "This basket was already sold.", "تم بيع هذه السلة من قبل.");
  basket.invoiceUid = invoiceUid;
  return reply(basketSoldSchema, { basketUid: basket.basketUid, invoiceUid });
}

// The tests' baskets, placed as a shopper's phone would.
function placeBasket(ctx: Context) {
  const body = record(ctx.body);
  const tenant = ctx.double.tenant(body.tenantUid);
  if (!tenant) return refusal(404, "tenant_not_found", "No such shop.", "لا يوجد متجر بهذا المعرّف.");
  const items = Array.isArray(body.items) ? body.items.map((item) => ({ barcode: text(record(item).barcode), quantity: Number(record(item).quantity) || 1 })) : [];
  const basket = { basketUid: newUid(), code: text(body.code) || "000000", items, total: Number(body.total) || 0, invoiceUid: null };
  areasOf(tenant).scanAndGo.push(basket);
  return { status: 200, body: basket };
}

export const receiptLinkRoutes = [
  route("POST", "/api/receipts/invoices/{x}/link", forShop(link)),
  route("POST", "/api/public/receipts/view", view),
  route("POST", "/api/orders/scan-and-go/claim", forShop(claim)),
  route("POST", "/api/orders/scan-and-go/sold", forShop(basketSold)),
  route("POST", "/__double/scan-and-go", placeBasket),
];
