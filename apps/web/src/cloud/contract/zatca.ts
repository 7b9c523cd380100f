import { z } from "zod";
import { instant, uid } from "./common";

// ZATCA e-invoicing: the shop's EGS units, their onboarding, issued invoices and submissions.
export const egsUnitStatus = z.enum([
  "pending",
  "csr_generated",
  "compliance_csid_issued",
  "compliance_checks_passed",
  "active",
  "suspended",
  "retired",
]);

export const egsUnitSchema = z.object({
  uid,
  name: z.string(),
  serialNumber: z.string(),
  branchUid: z.string().nullable(),
  environment: z.enum(["simulation", "production"]),
  status: egsUnitStatus,
  nextAction: z.string().nullable(),
  hasCertificate: z.boolean(),
  certificateExpiresAt: instant.nullable(),
  suspendedReason: z.string().nullable(),
  createdAt: instant,
});
export const egsUnitListSchema = z.object({ units: z.array(egsUnitSchema) });

export const complianceChecksSchema = z.object({
  unit: egsUnitSchema,
  checks: z.array(z.object({ invoiceType: z.string(), passed: z.boolean(), messages: z.array(z.string()) })),
});

export const stampKeySchema = z.object({
  egsUnitUid: uid,
  egsSerialNumber: z.string(),
  environment: z.string(),
  privateKeyPkcs8: z.string().min(1),
  certificatePem: z.string().min(1),
  supplier: z.record(z.string(), z.unknown()),
  invoiceTypes: z.array(z.string()),
  chain: z.object({ icv: z.number().int().nonnegative(), previousInvoiceHash: z.string() }),
  releasedAt: instant,
});

const finding = z.object({ type: z.string(), code: z.string(), category: z.string(), message: z.string() });

export const submissionSchema = z.object({
  submissionUid: uid,
  invoiceUid: uid,
  egsUnitUid: uid,
  kind: z.enum(["reporting", "clearance"]),
  status: z.enum(["queued", "submitted", "accepted", "rejected", "failed"]),
  icv: z.number().int(),
  invoiceUuid: z.string(),
  issuedAt: instant,
  attempts: z.number().int().nonnegative(),
  submittedAt: instant.nullable(),
  createdAt: instant,
  updatedAt: instant,
  warnings: z.array(finding),
  errors: z.array(finding),
  acceptedWithWarnings: z.boolean(),
  deadLetter: z.object({ at: instant, reason: z.string(), detail: z.string(), attempts: z.number().int() }).nullable(),
});
export const submissionListSchema = z.object({ submissions: z.array(submissionSchema) });

export const issuedInvoiceSchema = z.object({
  invoiceUid: uid,
  egsUnitUid: uid,
  invoiceUuid: z.string(),
  icv: z.number().int(),
  invoiceTypeName: z.string().length(7),
  subtype: z.enum(["standard", "simplified"]),
  qrBase64: z.string(),
  invoiceHash: z.string().length(44),
  disposition: z.enum(["print", "hold", "void"]),
  submission: submissionSchema,
  duplicate: z.boolean(),
  clearedInvoiceBase64: z.string().nullable(),
});

export const complianceSchema = z.object({
  enabled: z.boolean(),
  activeUnits: z.number().int().nonnegative(),
  pending: z.number().int().nonnegative(),
  rejected: z.number().int().nonnegative(),
  overdue: z.number().int().nonnegative(),
  oldestPendingAt: instant.nullable(),
});
