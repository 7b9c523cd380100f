import { z } from "zod";

// A pricing or stock rule written in words, parsed into a form the till can apply or refuse.
export const parsedRuleSchema = z.object({
  understood: z.boolean(),
  rule: z
    .object({ kind: z.enum(["discount", "reorder", "price"]), target: z.string(), value: z.number(), unit: z.enum(["percent", "amount", "quantity"]) })
    .nullable(),
  messageAr: z.string(),
  messageEn: z.string(),
});
