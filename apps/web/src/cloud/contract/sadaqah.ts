import { z } from "zod";
import { uid } from "./common";

// Charities a shop may round a sale up for.
export const partnersSchema = z.object({
  partners: z.array(z.object({ uid, nameAr: z.string(), nameEn: z.string(), country: z.enum(["SA", "EG"]), logoUrl: z.string().nullable() })),
});
