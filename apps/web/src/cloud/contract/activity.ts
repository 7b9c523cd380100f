import { z } from "zod";
import { instant, uid } from "./common";

// What happened in the shop, read from its event log.
export const activityEntrySchema = z.object({
  uid,
  version: z.number().int().positive(),
  table: z.string(),
  action: z.enum(["insert", "update", "delete"]),
  rowUid: z.string(),
  deviceUid: z.string(),
  at: instant,
});
export const activityListSchema = z.object({ entries: z.array(activityEntrySchema), nextBefore: z.number().int().nullable() });
/** The row the entry touched, as it stood right after it (null once deleted). */
export const activityRowSchema = z.object({ entry: activityEntrySchema, row: z.record(z.string(), z.unknown()).nullable() });
