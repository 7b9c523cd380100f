import { z } from "zod";
import { instant, minor, uid } from "./common";

// Online orders of the shop's storefront as the till's inbox shows them.
export const orderStatus = z.enum(["pending", "accepted", "rejected", "preparing", "ready", "completed", "cancelled"]);
export const onlineOrderSchema = z.object({
  uid,
  status: orderStatus,
  invoiceUid: z.string().nullable(),
  customerName: z.string(),
  total: minor,
  // An item names the catalogue product and unit it was ordered as; one without is sold by name and price.
  items: z.array(
    z.object({
      name: z.string(),
      quantity: z.number().positive(),
      price: minor,
      productUid: uid.nullable().optional(),
      unitUid: uid.nullable().optional(),
    }),
  ),
  placedAt: instant,
  rejectReason: z.string().nullable(),
  /** Paid at the storefront; absent means not paid. */
  paid: z.boolean().optional(),
});
export const inboxSchema = z.object({ orders: z.array(onlineOrderSchema) });
export const soldSchema = z.object({ uid, status: z.string(), invoiceUid: uid });
export const ratingsSchema = z.object({
  average: z.number().min(0).max(5).nullable(),
  count: z.number().int().nonnegative(),
  ratings: z.array(z.object({ orderUid: uid, stars: z.number().int().min(1).max(5), comment: z.string().nullable(), at: instant })),
});
