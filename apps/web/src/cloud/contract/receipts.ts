import { z } from "zod";
import { instant } from "./common";

// A public link to an invoice's receipt, and what the link shows to whoever opens it.
export const receiptLinkSchema = z.object({ url: z.string().url(), token: z.string().min(16), expiresAt: instant });
export const publicReceiptSchema = z.object({
  shopName: z.string(),
  invoiceNumber: z.string(),
  issuedAt: instant,
  currency: z.string(),
  total: z.number(),
  lines: z.array(z.object({ name: z.string(), quantity: z.number(), total: z.number() })),
});
