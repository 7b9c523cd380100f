import { z } from "zod";

// How the shop compares with similar shops (fixed figures in the stand-in).
export const benchmarksSchema = z.object({
  period: z.string(),
  metrics: z.array(z.object({ key: z.string(), shop: z.number().nullable(), peers: z.number() })),
});
