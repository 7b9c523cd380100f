// What the till's sales screen tells the customer display, checked field by field and across fields:
// the display draws nothing it cannot trust, since any page of the origin may post on the channel.
import { z } from "zod";

export const CHANNEL_NAME = "wendrilo:customer-display";
export const DISPLAY_LOCALES = ["ar", "en", "ur", "bn", "hi"] as const;
export type DisplayLocale = (typeof DISPLAY_LOCALES)[number];
export const MAX_LINES = 1000;
export const MAX_NAME = 200;
export const MAX_QR = 1024;
const MAX_URL = 512;
const BASE64 = /^[A-Za-z0-9+/]+={0,2}$/;

const currency = z.string().regex(/^[A-Z]{3}$/);
const moneySchema = z.strictObject({ amount: z.number().int(), currency });
export type DisplayMoney = z.infer<typeof moneySchema>;

const lineSchema = z.strictObject({
  name: z.string().min(1).max(MAX_NAME),
  qty: z.number().finite().positive(),
  amount: moneySchema,
});

export const zatcaQrRule = z.string().min(1).max(MAX_QR).regex(BASE64);
export const receiptUrlRule = z
  .string()
  .max(MAX_URL)
  .refine((url) => url.startsWith("https://") && URL.canParse(url), "a receipt URL is https");

const contentShape = {
  phase: z.enum(["idle", "cart", "paying", "done"]),
  lines: z.array(lineSchema).max(MAX_LINES),
  total: moneySchema,
  tendered: moneySchema.optional(),
  change: moneySchema.optional(),
  zatcaQr: zatcaQrRule.optional(),
  receiptUrl: receiptUrlRule.optional(),
  currency,
  locale: z.enum(DISPLAY_LOCALES),
};

type Content = z.infer<z.ZodObject<typeof contentShape>>;

/** The cross-field rules, each refusal with its text; none for a sound message. */
export function crossFieldRefusal(m: Content): string | null {
  const money = [m.total, m.tendered, m.change, ...m.lines.map((l) => l.amount)];
  if (money.some((value) => value !== undefined && value.currency !== m.currency)) return "currency differs from the message's currency";
  if (m.phase === "idle" && m.lines.length > 0) return "an idle display has no lines";
  if (m.phase !== "idle" && m.lines.length === 0) return `a ${m.phase} display has at least one line`;
  if ((m.phase === "idle" || m.phase === "cart") && (m.tendered !== undefined || m.change !== undefined)) return `${m.phase} shows no payment figures`;
  if ((m.tendered === undefined) !== (m.change === undefined)) return "tendered and change travel together";
  if (m.phase === "done" && m.tendered === undefined) return "a done display shows the amount handed over and the change";
  if (m.zatcaQr !== undefined && m.phase !== "done") return "the QR is shown on done and nowhere else";
  if (m.receiptUrl !== undefined && m.phase !== "done") return "the digital receipt's code is shown on done and nowhere else";
  return null;
}

function applyRules(m: Content, ctx: z.RefinementCtx): void {
  const refusal = crossFieldRefusal(m);
  if (refusal !== null) ctx.addIssue({ code: "custom", message: refusal });
}

export const customerDisplayContentSchema = z.strictObject(contentShape).superRefine(applyRules);
export const customerDisplayMessageSchema = z
  .strictObject({ ...contentShape, seq: z.number().int().min(0), sentAt: z.number().int() })
  .superRefine(applyRules);

export type CustomerDisplayContent = Content;
export type CustomerDisplayMessage = Content & { readonly seq: number; readonly sentAt: number };

/** The message when it passes every rule, else null with why. */
export function readCustomerDisplayMessage(value: unknown): { message: CustomerDisplayMessage | null; refusal: string | null } {
  const parsed = customerDisplayMessageSchema.safeParse(value);
  if (parsed.success) return { message: parsed.data as CustomerDisplayMessage, refusal: null };
  return { message: null, refusal: parsed.error.issues[0]?.message ?? "malformed" };
}
