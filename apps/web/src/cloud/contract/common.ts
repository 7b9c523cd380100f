import { z } from "zod";

// Pieces several answers share. Times are ISO instants as the cloud writes them.
export const instant = z.string().min(1);
export const uid = z.string().min(1);
export const okSchema = z.object({ ok: z.literal(true) });
/** Money in the currency's smallest unit (halalas, piastres). */
export const minor = z.number().int();
