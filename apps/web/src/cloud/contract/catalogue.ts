import { z } from "zod";

// A product known by its barcode, and names put into the other language.
export const barcodeSchema = z.object({
  found: z.boolean(),
  product: z
    .object({ barcode: z.string(), nameAr: z.string(), nameEn: z.string(), brand: z.string().nullable(), unit: z.string() })
    .nullable(),
});
export const translationSchema = z.object({
  items: z.array(z.object({ key: z.string(), nameAr: z.string(), nameEn: z.string() })),
});
