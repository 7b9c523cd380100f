import { z } from "zod";

// Lines read from a photo of a supplier's invoice or a price list.
export const visionSchema = z.object({
  kind: z.enum(["invoice", "price_list", "unknown"]),
  lines: z.array(z.object({ name: z.string(), quantity: z.number().nullable(), unitPrice: z.number().nullable(), barcode: z.string().nullable() })),
});
