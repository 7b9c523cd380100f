import {
  etaDeviceListSchema,
  etaDeviceSchema,
  etaInvoiceListSchema,
  etaInvoiceSchema,
  etaSubmissionListSchema,
  etaSignatureBodySchema,
  etaSubmissionSchema,
  etaTestSchema,
  signingPayloadSchema,
  taxpayerAnswerSchema,
  taxpayerSchema,
} from "@wendrilo/web/cloud/contract/eta";
import { createHash, randomUUID } from "node:crypto";
import type { z } from "zod";
import type { Answer, Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forCountry, invalidBody, listed, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// An Egyptian shop's e-receipt setup: the taxpayer profile, receipt devices, and e-invoices that are
// signed on the shop's token before they are submitted. Secrets are kept here and never answered back.
// The authority's portal is not modelled: a submitted document is accepted as valid, and a submitted
// document filed for a receipt device is listed as that device's receipt submission.
type Device = z.infer<typeof etaDeviceSchema>;
type Invoice = z.infer<typeof etaInvoiceSchema>;
type Kept<T> = T & { secrets: Record<string, string> };
type Document = Invoice & { signature: string | null; deviceUid: string | null; documentJson: string; submission: z.infer<typeof etaSubmissionSchema> | null };

const devices = (caller: ShopCaller) => areasOf(caller.tenant).etaDevices as Kept<Device>[];
const invoices = (caller: ShopCaller) => areasOf(caller.tenant).etaInvoices as Document[];
const notEgypt = () => refusal(409, "eta_not_applicable", "E-receipts with the ETA are for shops in Egypt.", "الإيصالات الإلكترونية مع مصلحة الضرائب للمتاجر في مصر فقط.");

const egypt = (handler: (ctx: Context, caller: ShopCaller) => Answer) => forCountry("EG", notEgypt, handler);

const isRin = (value: unknown) => /^\d{9}$/.test(text(value));
const oneOf = <T extends string>(value: unknown, allowed: readonly T[], fallback: T): T => (allowed.includes(value as T) ? (value as T) : fallback);
const optional = (value: unknown) => text(value).trim() || null;

/** A device or a profile as answered: everything but the secrets it keeps. */
function publicOf<T extends object>(kept: Kept<T>): T {
  const { secrets: _secrets, ...rest } = kept;
  return rest as T;
}

const registerDevice = egypt((ctx, caller) => {
  const body = record(ctx.body);
  for (const key of ["name", "branchCode", "serial", "clientId", "clientSecret", "presharedKey"]) if (!text(body[key]).trim()) return invalidBody(key);
  if (!isRin(body.issuerRin)) return invalidBody("issuerRin");
  const device: Kept<Device> = {
    uid: newUid(),
    name: text(body.name).trim(),
    environment: oneOf(body.environment, ["preprod", "production"], "preprod"),
    issuerRin: text(body.issuerRin),
    branchCode: text(body.branchCode).trim(),
    branchUid: optional(body.branchUid),
    activityCode: optional(body.activityCode),
    serial: text(body.serial).trim(),
    posOsVersion: text(body.posOsVersion).trim() || "Wendrilo",
    posModelFramework: text(body.posModelFramework).trim() || "1",
    clientId: text(body.clientId).trim(),
    hasClientSecret: true,
    hasPresharedKey: true,
    status: "registered",
    lastTestedAt: null,
    secrets: { clientSecret: text(body.clientSecret), presharedKey: text(body.presharedKey) },
  };
  devices(caller).push(device);
  return reply(etaDeviceSchema, publicOf(device), 201);
});

const testDevice = egypt((ctx, caller) => {
  const device = devices(caller).find((d) => d.uid === ctx.params[0]);
  if (!device) return notFound("device", "جهاز");
  device.status = "verified";
  device.lastTestedAt = new Date().toISOString();
  return reply(etaTestSchema, { ok: true, message: "device verified" });
});

function addressOf(value: unknown) {
  const body = record(value);
  return {
    country: text(body.country).trim() || "EG",
    governate: text(body.governate).trim(),
    regionCity: text(body.regionCity).trim(),
    street: text(body.street).trim(),
    buildingNumber: text(body.buildingNumber).trim(),
    postalCode: optional(body.postalCode),
    floor: optional(body.floor),
    room: optional(body.room),
    landmark: optional(body.landmark),
    additionalInformation: optional(body.additionalInformation),
  };
}

type Taxpayer = Kept<z.infer<typeof taxpayerSchema>>;
const taxpayerOf = (caller: ShopCaller) => areasOf(caller.tenant).taxpayer as Taxpayer | null;

const saveTaxpayer = egypt((ctx, caller) => {
  const body = record(ctx.body);
  if (!isRin(body.registrationNumber)) return invalidBody("registrationNumber");
  const clientSecret = text(body.clientSecret);
  const taxpayer: Taxpayer = {
    registrationNumber: text(body.registrationNumber),
    name: text(body.name).trim() || caller.tenant.name,
    activityCode: text(body.activityCode).trim(),
    address: addressOf(body.address),
    signingMode: oneOf(body.signingMode, ["external", "unsigned_v09"], "external"),
    clientId: text(body.clientId).trim(),
    hasClientSecret: clientSecret !== "",
    environment: oneOf(body.environment, ["preprod", "production"], "preprod"),
    secrets: { clientSecret },
  };
  areasOf(caller.tenant).taxpayer = taxpayer;
  return reply(taxpayerAnswerSchema, { taxpayer: publicOf(taxpayer) });
});

const readTaxpayer = egypt((_ctx, caller) => {
  const taxpayer = taxpayerOf(caller);
  return reply(taxpayerAnswerSchema, { taxpayer: taxpayer ? publicOf(taxpayer) : null });
});

const testTaxpayer = egypt((_ctx, caller) => {
  const taxpayer = taxpayerOf(caller);
  return reply(etaTestSchema, taxpayer?.hasClientSecret ? { ok: true, message: "credentials accepted" } : { ok: false, message: "client secret missing" });
});

const createInvoice = egypt((ctx, caller) => {
  const body = record(ctx.body);
  const internalId = text(body.internalId).trim();
  if (!internalId) return invalidBody("internalId");
  if (typeof body.total !== "number" || !Number.isSafeInteger(body.total)) return invalidBody("total");
  const receiver = record(body.receiver);
  if (!["B", "P", "F"].includes(text(receiver.type))) return invalidBody("receiver");
  const deviceUid = text(body.deviceUid) || null;
  if (deviceUid !== null && !devices(caller).some((d) => d.uid === deviceUid)) return notFound("device", "جهاز");
  const invoice: Document = {
    uid: newUid(),
    internalId,
    documentType: oneOf(body.documentType, ["i", "c", "d"], "i"),
    version: oneOf(body.version, ["1.0", "0.9"], "1.0"),
    receiver: { type: text(receiver.type) as "B", id: text(receiver.id), name: text(receiver.name), address: receiver.address === undefined ? null : addressOf(receiver.address) },
    total: body.total,
    status: "awaiting_signature",
    validationStatus: null,
    hasSignature: false,
    createdAt: new Date().toISOString(),
    submittedAt: null,
    signature: null,
    deviceUid,
    documentJson: "",
    submission: null,
  };
  invoice.documentJson = JSON.stringify({ internalId, documentType: invoice.documentType, documentTypeVersion: invoice.version, receiver: invoice.receiver, totalAmount: invoice.total });
  invoices(caller).push(invoice);
  return reply(etaInvoiceSchema, publicInvoice(invoice), 201);
});

function publicInvoice(document: Document): Invoice {
  const { signature: _s, deviceUid: _d, documentJson: _j, submission: _u, ...invoice } = document;
  return invoice;
}

function withInvoice(handler: (ctx: Context, invoice: Document) => Answer) {
  return egypt((ctx, caller) => {
    const invoice = invoices(caller).find((i) => i.uid === ctx.params[0]);
    return invoice ? handler(ctx, invoice) : notFound("invoice", "فاتورة");
  });
}

// The authority's canonical text: each key upper-cased and quoted before its value; an array's name
// comes again before each of its items.
function canonicalOf(value: unknown): string {
  if (Array.isArray(value)) return value.map(canonicalOf).join("");
  if (value !== null && typeof value === "object") {
    return Object.entries(value)
      .filter(([, v]) => v !== undefined && v !== null)
      .map(([k, v]) => (Array.isArray(v) ? `"${k.toUpperCase()}"` + v.map((item) => `"${k.toUpperCase()}"${canonicalOf(item)}`).join("") : `"${k.toUpperCase()}"${canonicalOf(v)}`))
      .join("");
  }
  return JSON.stringify(String(value));
}

function signingPayload(document: Document) {
  const canonical = canonicalOf(JSON.parse(document.documentJson));
  const digest = createHash("sha256").update(canonical, "utf8").digest();
  return { uid: document.uid, internalId: document.internalId, documentJson: document.documentJson, canonical, digestHex: digest.toString("hex"), digestBase64: digest.toString("base64") };
}

const signature = withInvoice((ctx, invoice) => {
  const body = etaSignatureBodySchema.safeParse(ctx.body);
  if (!body.success) return invalidBody("value");
  invoice.signature = body.data.value;
  invoice.hasSignature = true;
  return reply(etaInvoiceSchema, publicInvoice(invoice));
});

const submitInvoice = withInvoice((_ctx, invoice) => {
  if (!invoice.signature && invoice.version === "1.0") return refusal(409, "signature_missing", "The document is not signed yet.", "المستند غير موقّع بعد.");
  const now = new Date().toISOString();
  invoice.status = "accepted";
  invoice.validationStatus = "Valid";
  invoice.submittedAt = now;
  if (invoice.deviceUid !== null && invoice.submission === null) {
    invoice.submission = {
      uid: newUid(),
      deviceUid: invoice.deviceUid,
      invoiceUid: invoice.uid,
      receiptUuid: createHash("sha256").update(invoice.documentJson).digest("hex"),
      receiptNumber: invoice.internalId,
      status: "accepted",
      validationStatus: "Valid",
      submissionUuid: randomUUID(),
      longId: randomUUID().replaceAll("-", ""),
      attempts: 1,
      issuedAt: invoice.createdAt,
      submittedAt: now,
      hoursToDeadline: null,
    };
  }
  return reply(etaInvoiceSchema, publicInvoice(invoice));
});

const submissionsOf = (caller: ShopCaller) => invoices(caller).flatMap((i) => (i.submission ? [i.submission] : []));

export const etaRoutes = [
  route("GET", "/api/eta/devices", egypt((_ctx, caller) => reply(etaDeviceListSchema, { devices: devices(caller).map(publicOf) }))),
  route("POST", "/api/eta/devices", registerDevice),
  route("POST", "/api/eta/devices/{x}/test", testDevice),
  route("GET", "/api/eta/submissions", egypt((ctx, caller) => reply(etaSubmissionListSchema, { submissions: listed(ctx, submissionsOf(caller), ["status", "deviceUid"]) }))),
  route("GET", "/api/eta/taxpayer", readTaxpayer),
  route("POST", "/api/eta/taxpayer", saveTaxpayer),
  route("POST", "/api/eta/taxpayer/test", testTaxpayer),
  route("GET", "/api/eta/invoices", egypt((ctx, caller) => reply(etaInvoiceListSchema, { invoices: listed(ctx, invoices(caller), ["status"]).map(publicInvoice) }))),
  route("POST", "/api/eta/invoices", createInvoice),
  route("GET", "/api/eta/invoices/{x}/signing-payload", withInvoice((_ctx, invoice) => reply(signingPayloadSchema, signingPayload(invoice)))),
  route("POST", "/api/eta/invoices/{x}/signature", signature),
  route("POST", "/api/eta/invoices/{x}/submit", submitInvoice),
];
