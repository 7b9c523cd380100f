import { z } from "zod";

// Schemas of the cloud's answers; an answer that fails its schema is never used.
export const cloudTokensSchema = z.object({
  accessToken: z.string().min(1),
  refreshToken: z.string().min(1),
  expiresIn: z.number().int().positive(),
});
export type CloudTokens = z.infer<typeof cloudTokensSchema>;

export const secondFactorSchema = z.object({
  message: z.literal("second_factor_required"),
  challenge: z.string().min(1).max(2048),
  methods: z.array(z.enum(["totp", "recovery_code", "otp_cross_channel"])),
  expiresIn: z.number(),
  sentTo: z.object({ channel: z.enum(["email", "phone"]), masked: z.string() }),
});

export const signInAnswerSchema = z.union([cloudTokensSchema, secondFactorSchema]);

export const signUpAnswerSchema = z.union([
  cloudTokensSchema,
  z.object({ status: z.literal("email_verification_sent"), email: z.string() }),
]);

export const tenantSchema = z.object({
  uid: z.string(),
  name: z.string(),
  country: z.string(),
  businessType: z.string().nullable(),
  status: z.string(),
  deletionScheduledAt: z.string().nullable(),
  tillUrl: z.string().nullable(),
});

export const tenantResolveSchema = z.object({ tenant: tenantSchema.nullable() }).loose();

export const meSchema = z.object({
  account: z.object({
    uid: z.string(),
    phone: z.string().nullable(),
    phoneVerifiedAt: z.string().nullable(),
    pendingPhone: z.string().nullable(),
    email: z.string().nullable(),
    emailVerifiedAt: z.string().nullable(),
    phoneVerificationRequired: z.boolean(),
    identities: z.array(z.unknown()),
    name: z.string().nullable(),
    preferredLanguage: z.string().nullable(),
    isActive: z.boolean(),
  }),
  memberships: z.array(
    z.object({
      uid: z.string(),
      tenantUid: z.string(),
      role: z.enum(["owner", "manager", "accountant"]),
      tenant: tenantSchema,
    }),
  ),
});
export type Me = z.infer<typeof meSchema>;

export const tenantTokensSchema = z.object({ tenant: tenantSchema, tokens: cloudTokensSchema });

export const authMethodsSchema = z.object({ methods: z.array(z.string()) }).loose();
export type AuthMethods = z.infer<typeof authMethodsSchema>;

export const staffSignInSchema = z.object({
  staffUid: z.string(),
  staffName: z.string(),
  role: z.string(),
  method: z.string(),
  session: z.object({ uid: z.string() }).loose(),
  sessionIdleMinutes: z.number(),
  offlinePolicy: z.unknown(),
  pinBelowMinimum: z.boolean(),
  attestation: z.string().min(1).max(1024).nullable(),
});
export type StaffSignIn = z.infer<typeof staffSignInSchema>;

export const staffAuthSettingsSchema = z.record(z.string(), z.unknown());

export const serviceStatusSchema = z.object({ incidents: z.array(z.unknown()) });
