import { consentSchema, dailySummarySchema, sentMessageSchema, weeklyGuardSchema } from "@wendrilo/web/cloud/contract/messaging";
import type { z } from "zod";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, rowsOf, text, type ShopCaller } from "./answer.js";

// Messages to a shop's customers go only to those who agreed; nothing is really sent here.
function consent(ctx: Context, { tenant }: ShopCaller) {
  const customerUid = ctx.params[0] ?? "";
  const stored = areasOf(tenant).consent[customerUid];
  return reply(consentSchema, { customerUid, whatsapp: stored?.whatsapp ?? false, sms: stored?.sms ?? false, updatedAt: stored?.updatedAt ?? null });
}

function saveConsent(ctx: Context, caller: ShopCaller) {
  const body = record(ctx.body);
  if (typeof body.whatsapp !== "boolean") return invalidBody("whatsapp");
  if (typeof body.sms !== "boolean") return invalidBody("sms");
  areasOf(caller.tenant).consent[ctx.params[0] ?? ""] = { whatsapp: body.whatsapp, sms: body.sms, updatedAt: new Date().toISOString() };
  return consent(ctx, caller);
}

const queued = (channel: "whatsapp" | "sms", shareUrl: string | null = null) =>
  reply(sentMessageSchema, { messageUid: newUid(), channel, status: "queued", shareUrl });

function toCustomer(ctx: Context, { tenant }: ShopCaller) {
  const customerUid = ctx.params[0] ?? "";
  if (!rowsOf(tenant, "pos_customers").some((row) => row.uid === customerUid)) return notFound("customer", "عميل");
  const agreed = areasOf(tenant).consent[customerUid];
  if (!agreed?.whatsapp && !agreed?.sms) {
    return refusal(409, "consent_missing", "This customer has not agreed to receive messages.", "لم يوافق هذا العميل على استلام الرسائل.");
  }
  return queued(agreed.whatsapp ? "whatsapp" : "sms");
}

function shareInvoice(ctx: Context, { tenant }: ShopCaller) {
  if (!rowsOf(tenant, "invoices").some((row) => row.uid === ctx.params[0])) return notFound("invoice", "فاتورة");
  const phone = text(record(ctx.body).phone);
  if (!/^\+?\d{8,15}$/.test(phone)) return invalidBody("phone");
  return queued("whatsapp");
}

function supplierOrder(ctx: Context, { tenant }: ShopCaller) {
  const purchaseOrderUid = text(record(ctx.body).purchaseOrderUid);
  if (!rowsOf(tenant, "purchase_orders").some((row) => row.uid === purchaseOrderUid)) return notFound("purchase order", "أمر شراء");
  return queued("whatsapp");
}

// The owner's own reports: a daily summary and a weekly guard, each a small setting.
function setting<T extends z.ZodType>(key: "dailySummary" | "weeklyGuard", schema: T) {
  return [
    forShop((_ctx, { tenant }) => reply(schema, areasOf(tenant).settings[key] as z.input<T>)),
    forShop((ctx, { tenant }) => {
      const settings = areasOf(tenant).settings;
      const next = schema.safeParse({ ...(settings[key] as object), ...record(ctx.body) });
      if (!next.success) return invalidBody(next.error.issues[0]?.path.join(".") ?? key);
      settings[key] = next.data;
      return reply(schema, next.data as z.input<T>);
    }),
  ] as const;
}

const [daily, saveDaily] = setting("dailySummary", dailySummarySchema);
const [weekly, saveWeekly] = setting("weeklyGuard", weeklyGuardSchema);

export const messagingRoutes = [
  route("GET", "/api/messaging/customers/{x}/consent", forShop(consent)),
  route("PUT", "/api/messaging/customers/{x}/consent", forShop(saveConsent)),
  route("POST", "/api/messaging/customers/{x}/debt-reminder", forShop(toCustomer)),
  route("POST", "/api/messaging/customers/{x}/statement-share", forShop(toCustomer)),
  route("POST", "/api/messaging/invoices/{x}/share", forShop(shareInvoice)),
  route("POST", "/api/messaging/supplier-order", forShop(supplierOrder)),
  route("GET", "/api/messaging/owner-daily-summary", daily),
  route("PUT", "/api/messaging/owner-daily-summary", saveDaily),
  route("GET", "/api/messaging/owner-weekly-guard", weekly),
  route("PUT", "/api/messaging/owner-weekly-guard", saveWeekly),
];
