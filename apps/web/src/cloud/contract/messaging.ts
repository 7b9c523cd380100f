import { z } from "zod";
import { instant, uid } from "./common";

// Messages the cloud sends for the shop (debt reminders, statements, invoices, owner summaries).
export const consentSchema = z.object({
  customerUid: uid,
  whatsapp: z.boolean(),
  sms: z.boolean(),
  updatedAt: instant.nullable(),
});
export const sentMessageSchema = z.object({
  messageUid: uid,
  channel: z.enum(["whatsapp", "sms", "email"]),
  status: z.enum(["queued", "sent"]),
  /** A link the till may show or share itself when the cloud does not send. */
  shareUrl: z.string().nullable(),
});
export const dailySummarySchema = z.object({ enabled: z.boolean(), sendAt: z.string().regex(/^\d{2}:\d{2}$/), channel: z.string() });
export const weeklyGuardSchema = z.object({ enabled: z.boolean(), weekday: z.number().int().min(0).max(6), channel: z.string() });
