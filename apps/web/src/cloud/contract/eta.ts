import { z } from "zod";
import { instant, uid } from "./common";

// Egypt's e-receipts (ETA): the shop's registered POS devices, its taxpayer profile and documents.
export const etaDeviceSchema = z.object({
  uid,
  serial: z.string(),
  branchUid: z.string().nullable(),
  status: z.enum(["registered", "verified", "failed"]),
  lastTestedAt: instant.nullable(),
});
export const etaDeviceListSchema = z.object({ devices: z.array(etaDeviceSchema) });
export const etaTestSchema = z.object({ ok: z.boolean(), message: z.string() });

export const etaSubmissionSchema = z.object({
  uid,
  documentUid: uid,
  deviceUid: z.string().nullable(),
  status: z.enum(["queued", "submitted", "valid", "invalid", "failed"]),
  submittedAt: instant.nullable(),
  errors: z.array(z.string()),
});
export const etaSubmissionListSchema = z.object({ submissions: z.array(etaSubmissionSchema) });

export const taxpayerSchema = z.object({
  registrationNumber: z.string(),
  name: z.string(),
  activityCode: z.string(),
  clientId: z.string(),
  hasClientSecret: z.boolean(),
  environment: z.enum(["preprod", "production"]),
});
export const taxpayerAnswerSchema = z.object({ taxpayer: taxpayerSchema.nullable() });

export const etaInvoiceSchema = z.object({
  uid,
  invoiceNumber: z.string(),
  status: z.enum(["draft", "awaiting_signature", "signed", "submitted", "valid", "invalid"]),
  total: z.number(),
  createdAt: instant,
});
export const etaInvoiceListSchema = z.object({ invoices: z.array(etaInvoiceSchema) });
/** The canonical text the shop's signing token signs. */
export const signingPayloadSchema = z.object({ invoiceUid: uid, payload: z.string().min(1) });
