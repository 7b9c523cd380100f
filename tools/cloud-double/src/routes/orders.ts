import { z } from "zod";
import { shopBearer } from "../auth.js";
import { field, isAnswer, ok, refuse, type Context, type Route } from "../http.js";
import { invalidBody, notFound, refusal } from "./answer.js";

// Orders a till may still settle with an invoice.
const SELLABLE = new Set(["pending", "accepted", "ready"]);

function sold(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const invoiceUid = field(ctx.body, "invoiceUid");
  if (typeof invoiceUid !== "string" || invoiceUid === "") return invalidBody("invoiceUid");
  const order = caller.tenant.orders?.find((o) => o.uid === ctx.params[0]);
  if (!order) return notFound("order", "طلب");
  // A till that did not hear the first answer asks again with the same invoice.
  if (order.invoiceUid === invoiceUid) return ok({ uid: order.uid, status: order.status, invoiceUid });
  if (order.invoiceUid !== null) {
    return refusal(409, "invoice_already_linked", "This order is already settled by another invoice.", "هذا الطلب مُسوّى بفاتورة أخرى.");
  }
  if (!SELLABLE.has(order.status)) {
    return refusal(409, "transition_not_allowed", "This order can no longer be sold.", "لم يعد بالإمكان بيع هذا الطلب.");
  }
  order.status = "completed";
  order.invoiceUid = invoiceUid;
  return ok({ uid: order.uid, status: order.status, invoiceUid });
}

const seedSchema = z.object({
  tenantUid: z.string(),
  orders: z.array(
    z.object({
      uid: z.string().min(1),
      status: z.string().default("pending"),
      customerName: z.string().optional(),
      total: z.number().int().optional(),
      items: z
        .array(
          z.object({
            name: z.string(),
            quantity: z.number().positive(),
            price: z.number().int(),
            productUid: z.string().min(1).optional(),
            unitUid: z.string().min(1).optional(),
          }),
        )
        .optional(),
      placedAt: z.string().optional(),
      paid: z.boolean().optional(),
    }),
  ),
});

// The tests' orders: a control route, so nothing here exists on the real cloud.
function seed(ctx: Context) {
  const input = seedSchema.safeParse(ctx.body ?? {});
  if (!input.success) return refuse(400, "invalid_control_request");
  const tenant = ctx.double.tenant(input.data.tenantUid);
  if (!tenant) return refuse(404, "tenant_not_found");
  tenant.orders = input.data.orders.map((o) => ({ ...o, invoiceUid: null }));
  return ok({ orders: tenant.orders });
}

export const orderRoutes: Route[] = [
  { method: "POST", path: /^\/api\/orders\/([^/]+)\/sold$/, handler: sold },
  { method: "POST", path: "/__double/orders", handler: seed },
  { method: "GET", path: "/__double/orders", handler: (ctx) => ok({ orders: ctx.double.tenant(ctx.query.get("tenantUid"))?.orders ?? [] }) },
];
