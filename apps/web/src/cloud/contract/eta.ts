import { z } from "zod";
import { instant, minor, uid } from "./common";

// Egypt's e-receipts (ETA): the shop's taxpayer profile, its registered receipt devices, the cloud's
// receipt submissions and e-invoices. Secrets are written, never read back: answers say whether one is held.
const environment = z.enum(["preprod", "production"]);
const field = z.string().max(500);
const optionalField = field.nullable().optional();

export const etaStatusSchema = z.enum(["awaiting_signature", "queued", "submitted", "accepted", "rejected", "failed"]);
export const etaValidationStatusSchema = z.enum(["Submitted", "Valid", "Invalid", "Cancelled", "Rejected"]);

export const etaDeviceSchema = z.object({
  uid,
  name: field,
  environment,
  issuerRin: field,
  branchCode: field,
  branchUid: z.string().nullable(),
  activityCode: field.nullable(),
  serial: field,
  posOsVersion: field,
  posModelFramework: field,
  clientId: field,
  hasClientSecret: z.boolean(),
  hasPresharedKey: z.boolean(),
  status: z.enum(["registered", "verified", "failed"]),
  lastTestedAt: instant.nullable(),
});
export const etaDeviceListSchema = z.object({ devices: z.array(etaDeviceSchema).max(1000) });
export const etaTestSchema = z.object({ ok: z.boolean(), message: z.string().max(2000) });

/** A receipt the cloud submitted for one of the shop's receipt devices. */
export const etaSubmissionSchema = z.object({
  uid,
  deviceUid: uid,
  invoiceUid: z.string().nullable(),
  receiptUuid: field,
  receiptNumber: field,
  status: etaStatusSchema,
  validationStatus: etaValidationStatusSchema.nullable(),
  submissionUuid: field.nullable(),
  longId: field.nullable(),
  attempts: z.number().int().min(0),
  issuedAt: instant,
  submittedAt: instant.nullable(),
  hoursToDeadline: z.number().nullable(),
});
export const etaSubmissionListSchema = z.object({ submissions: z.array(etaSubmissionSchema).max(1000) });

export const etaAddressSchema = z.object({
  country: field,
  governate: field,
  regionCity: field,
  street: field,
  buildingNumber: field,
  postalCode: optionalField,
  floor: optionalField,
  room: optionalField,
  landmark: optionalField,
  additionalInformation: optionalField,
});

export const taxpayerSchema = z.object({
  registrationNumber: field,
  name: field,
  activityCode: field,
  address: etaAddressSchema,
  signingMode: z.enum(["external", "unsigned_v09"]),
  clientId: field,
  hasClientSecret: z.boolean(),
  environment,
});
export const taxpayerAnswerSchema = z.object({ taxpayer: taxpayerSchema.nullable() });

export const etaInvoiceSchema = z.object({
  uid,
  internalId: field,
  documentType: z.enum(["i", "c", "d"]),
  version: z.enum(["1.0", "0.9"]),
  receiver: z.object({ type: z.enum(["B", "P", "F"]), id: field, name: field, address: etaAddressSchema.nullable().optional() }),
  total: minor,
  status: etaStatusSchema,
  validationStatus: etaValidationStatusSchema.nullable(),
  hasSignature: z.boolean(),
  createdAt: instant,
  submittedAt: instant.nullable(),
});
export const etaInvoiceListSchema = z.object({ invoices: z.array(etaInvoiceSchema).max(1000) });
/** What the shop's signing token signs: the document, its canonical text and that text's SHA-256. */
export const signingPayloadSchema = z.object({
  uid,
  internalId: field,
  documentJson: z.string().min(1).max(1_000_000),
  canonical: z.string().min(1).max(1_000_000),
  digestHex: z.string().regex(/^[0-9a-f]{64}$/),
  digestBase64: z.string().regex(/^[A-Za-z0-9+/]{43}=$/),
});
/** The signature the shop's token made over the payload, attached to the document. */
export const etaSignatureLength = { min: 100, max: 200_000 };
export const etaSignatureBodySchema = z.object({ value: z.string().min(etaSignatureLength.min).max(etaSignatureLength.max) });
