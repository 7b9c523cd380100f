import { z } from "zod";
import { minor, uid } from "./common";

// A shopper's self-scanned basket, claimed at the till by its code and then sold.
export const claimSchema = z.object({
  basketUid: uid,
  items: z.array(z.object({ barcode: z.string(), quantity: z.number().positive() })),
  total: minor,
});
export const basketSoldSchema = z.object({ basketUid: uid, invoiceUid: uid });
