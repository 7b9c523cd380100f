import { z } from "zod";
import { uid } from "./common";

export { okSchema } from "./common";

// The shop's own web addresses for its storefront, verified by a DNS record.
export const domainSchema = z.object({
  uid,
  hostname: z.string().min(1),
  status: z.enum(["pending", "verified", "failed"]),
  dnsRecord: z.object({ type: z.literal("TXT"), name: z.string(), value: z.string() }),
});
export const domainListSchema = z.object({ domains: z.array(domainSchema) });
