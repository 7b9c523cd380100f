import {
  etaDeviceListSchema,
  etaDeviceSchema,
  etaInvoiceListSchema,
  etaInvoiceSchema,
  etaSubmissionListSchema,
  etaSubmissionSchema,
  etaTestSchema,
  signingPayloadSchema,
  taxpayerAnswerSchema,
} from "@wendrilo/web/cloud/contract/eta";
import type { z } from "zod";
import type { Answer, Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forCountry, invalidBody, listed, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// An Egyptian shop's e-receipt setup: devices, the taxpayer profile, and documents that are
// signed on the shop's token before they are submitted. The authority's portal is not modelled:
// a signed document submits as valid.
type Device = z.infer<typeof etaDeviceSchema>;
type Invoice = z.infer<typeof etaInvoiceSchema>;

const devices = (caller: ShopCaller) => areasOf(caller.tenant).etaDevices as Device[];
type Document = Invoice & { signature: string | null; deviceUid: string | null };
const invoices = (caller: ShopCaller) => areasOf(caller.tenant).etaInvoices as Document[];
const notEgypt = () => refusal(409, "eta_not_applicable", "E-receipts with the ETA are for shops in Egypt.", "الإيصالات الإلكترونية مع مصلحة الضرائب للمتاجر في مصر فقط.");

const egypt = (handler: (ctx: Context, caller: ShopCaller) => Answer) => forCountry("EG", notEgypt, handler);

const registerDevice = egypt((ctx, caller) => {
  const serial = text(record(ctx.body).serial).trim();
  if (!serial) return invalidBody("serial");
  const device: Device = { uid: newUid(), serial, branchUid: text(record(ctx.body).branchUid) || null, status: "registered", lastTestedAt: null };
  devices(caller).push(device);
  return reply(etaDeviceSchema, device, 201);
});

const testDevice = egypt((ctx, caller) => {
  const device = devices(caller).find((d) => d.uid === ctx.params[0]);
  if (!device) return notFound("device", "جهاز");
  device.status = "verified";
  device.lastTestedAt = new Date().toISOString();
  return reply(etaTestSchema, { ok: true, message: "device verified" });
});

const saveTaxpayer = egypt((ctx, caller) => {
  const body = record(ctx.body);
  if (!/^\d{9}$/.test(text(body.registrationNumber))) return invalidBody("registrationNumber");
  const taxpayer = {
    registrationNumber: text(body.registrationNumber),
    name: text(body.name) || caller.tenant.name,
    activityCode: text(body.activityCode),
    clientId: text(body.clientId),
    hasClientSecret: text(body.clientSecret) !== "",
    environment: body.environment === "production" ? ("production" as const) : ("preprod" as const),
  };
  areasOf(caller.tenant).taxpayer = taxpayer;
  return reply(taxpayerAnswerSchema, { taxpayer });
});

const testTaxpayer = egypt((_ctx, caller) => {
  const taxpayer = areasOf(caller.tenant).taxpayer;
  return reply(etaTestSchema, taxpayer?.hasClientSecret ? { ok: true, message: "credentials accepted" } : { ok: false, message: "client secret missing" });
});

const createInvoice = egypt((ctx, caller) => {
  const body = record(ctx.body);
  if (!text(body.invoiceNumber)) return invalidBody("invoiceNumber");
  if (typeof body.total !== "number") return invalidBody("total");
  const deviceUid = text(body.deviceUid) || null;
  if (deviceUid !== null && !devices(caller).some((d) => d.uid === deviceUid)) return notFound("device", "جهاز");
  const invoice = { uid: newUid(), invoiceNumber: text(body.invoiceNumber), status: "awaiting_signature" as const, total: body.total, createdAt: new Date().toISOString(), signature: null, deviceUid };
  invoices(caller).push(invoice);
  return reply(etaInvoiceSchema, invoice, 201);
});

function withInvoice(handler: (ctx: Context, invoice: Document) => Answer) {
  return egypt((ctx, caller) => {
    const invoice = invoices(caller).find((i) => i.uid === ctx.params[0]);
    return invoice ? handler(ctx, invoice) : notFound("invoice", "فاتورة");
  });
}

const canonical = (invoice: Invoice) => `"INVOICENUMBER""${invoice.invoiceNumber}""TOTAL""${invoice.total}"`;

const signature = withInvoice((ctx, invoice) => {
  const value = text(record(ctx.body).value);
  if (!value) return invalidBody("value");
  invoice.signature = value;
  invoice.status = "signed";
  return reply(etaInvoiceSchema, invoice);
});

const submitInvoice = withInvoice((_ctx, invoice) => {
  if (!invoice.signature) return refusal(409, "signature_missing", "The document is not signed yet.", "المستند غير موقّع بعد.");
  invoice.status = "valid";
  return reply(etaInvoiceSchema, invoice);
});

// A submitted document as the authority's log shows it.
const submissionsOf = (caller: ShopCaller): z.infer<typeof etaSubmissionSchema>[] =>
  invoices(caller)
    .filter((i) => i.status === "submitted" || i.status === "valid" || i.status === "invalid")
    .map((i) => ({ uid: i.uid, documentUid: i.uid, deviceUid: i.deviceUid, status: i.status as "valid", submittedAt: i.createdAt, errors: [] }));

export const etaRoutes = [
  route("GET", "/api/eta/devices", egypt((_ctx, caller) => reply(etaDeviceListSchema, { devices: devices(caller) }))),
  route("POST", "/api/eta/devices", registerDevice),
  route("POST", "/api/eta/devices/{x}/test", testDevice),
  route("GET", "/api/eta/submissions", egypt((ctx, caller) => reply(etaSubmissionListSchema, { submissions: listed(ctx, submissionsOf(caller), ["status", "deviceUid"]) }))),
  route("GET", "/api/eta/taxpayer", egypt((_ctx, caller) => reply(taxpayerAnswerSchema, { taxpayer: (areasOf(caller.tenant).taxpayer as never) ?? null }))),
  route("POST", "/api/eta/taxpayer", saveTaxpayer),
  route("POST", "/api/eta/taxpayer/test", testTaxpayer),
  route("GET", "/api/eta/invoices", egypt((ctx, caller) => reply(etaInvoiceListSchema, { invoices: listed(ctx, invoices(caller), ["status"]) }))),
  route("POST", "/api/eta/invoices", createInvoice),
  route("GET", "/api/eta/invoices/{x}/signing-payload", withInvoice((_ctx, invoice) => reply(signingPayloadSchema, { invoiceUid: invoice.uid, payload: canonical(invoice) }))),
  route("POST", "/api/eta/invoices/{x}/signature", signature),
  route("POST", "/api/eta/invoices/{x}/submit", submitInvoice),
];
