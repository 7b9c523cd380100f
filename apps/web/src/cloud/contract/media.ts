import { z } from "zod";
import { instant, uid } from "./common";

// Pictures the till uploads: the cloud hands out an upload slot, the till puts the bytes, then completes it.
export const uploadSlotSchema = z.object({
  uploadUid: uid,
  uploadUrl: z.string().url(),
  headers: z.record(z.string(), z.string()),
  expiresAt: instant,
});
export const mediaSchema = z.object({ uploadUid: uid, url: z.string().url(), bytes: z.number().int().nonnegative() });
export const storageSchema = z.object({
  usedBytes: z.number().int().nonnegative(),
  limitBytes: z.number().int().positive(),
  files: z.number().int().nonnegative(),
});
