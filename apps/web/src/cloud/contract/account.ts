import { z } from "zod";
import { instant } from "./common";

export { cloudTokensSchema } from "../schemas";

// Answers of the account and staff sign-in calls that carry no tokens.
export const codeSentSchema = z.object({ sent: z.boolean(), channel: z.enum(["email", "phone"]), masked: z.string(), expiresIn: z.number().int().positive() });
export const pinResetSchema = z.object({ reset: z.boolean(), staffUid: z.string() });
export const adminAuthMethodsSchema = z.object({
  methods: z.array(z.object({ key: z.string(), enabled: z.boolean() })),
  updatedAt: instant.nullable(),
});

export const staffSessionsSchema = z.object({
  sessions: z.array(
    z.object({ uid: z.string(), staffUid: z.string(), deviceUid: z.string().nullable(), startedAt: instant, endedAt: instant.nullable() }),
  ),
});
