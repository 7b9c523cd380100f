import { z } from "zod";
import { instant, uid } from "./common";

export { okSchema } from "./common";

// Staff passkeys: the options a browser needs to make one, and the ones a staff member has.
export const passkeyOptionsSchema = z.object({
  challenge: z.string().min(16),
  rpId: z.string(),
  user: z.object({ id: z.string(), name: z.string(), displayName: z.string() }),
  timeout: z.number().int().positive(),
});
export const passkeySchema = z.object({ uid, staffUid: uid, label: z.string(), createdAt: instant, lastUsedAt: instant.nullable() });
export const passkeyListSchema = z.object({ passkeys: z.array(passkeySchema) });
