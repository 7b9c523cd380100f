import { inboxSchema, onlineOrderSchema, orderStatus, ratingsSchema } from "@wendrilo/web/cloud/contract/orders";
import type { z } from "zod";
import type { Context } from "../http.js";
import type { OnlineOrder } from "../world.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// The storefront's orders as the till's inbox: accept, reject, then move through preparing and ready.
const MOVES: Record<string, string[]> = {
  pending: ["accepted", "rejected"],
  accepted: ["preparing", "ready", "cancelled"],
  preparing: ["ready", "cancelled"],
  ready: ["completed", "cancelled"],
};

function orderOut(order: OnlineOrder) {
  return {
    uid: order.uid,
    // Checked when the answer is built: an order seeded with an unknown status fails there.
    status: order.status as z.infer<typeof orderStatus>,
    invoiceUid: order.invoiceUid,
    customerName: order.customerName ?? "",
    total: order.total ?? 0,
    items: order.items ?? [],
    placedAt: order.placedAt ?? new Date(0).toISOString(),
    rejectReason: order.rejectReason ?? null,
    paid: order.paid ?? false,
  };
}

function move(ctx: Context, { tenant }: ShopCaller, target: string) {
  const order = tenant.orders?.find((o) => o.uid === ctx.params[0]);
  if (!order) return notFound("order", "طلب");
  if (!(MOVES[order.status] ?? []).includes(target)) {
    return refusal(409, "transition_not_allowed", `An order that is ${order.status} cannot become ${target}.`, "لا يمكن نقل الطلب إلى هذه الحالة.");
  }
  order.status = target;
  if (target === "rejected") order.rejectReason = text(record(ctx.body).reason) || null;
  return reply(onlineOrderSchema, orderOut(order));
}

function setStatus(ctx: Context, caller: ShopCaller) {
  const status = text(record(ctx.body).status);
  if (!["preparing", "ready", "completed", "cancelled"].includes(status)) return invalidBody("status");
  return move(ctx, caller, status);
}

export const inboxRoutes = [
  route("GET", "/api/orders/inbox", forShop((_ctx, { tenant }) => reply(inboxSchema, { orders: (tenant.orders ?? []).map(orderOut) }))),
  route("GET", "/api/orders/ratings", forShop(() => reply(ratingsSchema, { average: null, count: 0, ratings: [] }))),
  route("POST", "/api/orders/{x}/accept", forShop((ctx, caller) => move(ctx, caller, "accepted"))),
  route("POST", "/api/orders/{x}/reject", forShop((ctx, caller) => move(ctx, caller, "rejected"))),
  route("POST", "/api/orders/{x}/status", forShop(setStatus)),
];
