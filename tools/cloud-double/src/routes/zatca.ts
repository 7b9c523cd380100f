import { createHash } from "node:crypto";
import {
  complianceChecksSchema,
  complianceSchema,
  egsUnitListSchema,
  egsUnitSchema,
  issuedInvoiceSchema,
  stampKeySchema,
  submissionListSchema,
  submissionSchema,
} from "@wendrilo/web/cloud/contract/zatca";
import { zatcaInvoiceRequestSchema } from "@wendrilo/web/cloud/contract/zatca-request";
import { issueStampKey } from "../stamp-keys.js";
import type { z } from "zod";
import { isAnswer, type Answer, type Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forCountry, forShop, invalidBody, listed, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// A Saudi shop's EGS units walk their onboarding in order; invoices and submissions are kept as
// filed. The tax authority's own checks cannot exist here: every step the till asks for in the
// right order succeeds.
type Unit = z.infer<typeof egsUnitSchema>;
type Submission = z.infer<typeof submissionSchema>;

const NEXT: Record<string, { from: Unit["status"][]; to: Unit["status"]; next: string | null }> = {
  csr: { from: ["pending", "csr_generated"], to: "csr_generated", next: "provide_otp" },
  "compliance-csid": { from: ["csr_generated"], to: "compliance_csid_issued", next: "run_compliance_checks" },
  "compliance-checks": { from: ["compliance_csid_issued"], to: "compliance_checks_passed", next: "request_production_csid" },
  "production-csid": { from: ["compliance_checks_passed"], to: "active", next: null },
};

const units = (caller: ShopCaller) => areasOf(caller.tenant).egsUnits as Unit[];
const submissions = (caller: ShopCaller) => areasOf(caller.tenant).zatcaSubmissions as Submission[];
const notSaudi = () => refusal(409, "zatca_not_applicable", "E-invoicing with ZATCA is for shops in Saudi Arabia.", "الفوترة الإلكترونية مع هيئة الزكاة للمتاجر في السعودية فقط.");
const wrongStep = (unit: Unit) =>
  refusal(409, "egs_unit_wrong_state", `The unit is ${unit.status}; this step is not next.`, "هذه الخطوة ليست التالية لهذه الوحدة.");

const saudi = (handler: (ctx: Context, caller: ShopCaller) => Answer) => forCountry("SA", notSaudi, handler);

function withUnit(handler: (ctx: Context, caller: ShopCaller, unit: Unit) => Answer) {
  return saudi((ctx, caller) => {
    const unit = units(caller).find((u) => u.uid === ctx.params[0]);
    return unit ? handler(ctx, caller, unit) : notFound("EGS unit", "وحدة فوترة");
  });
}

function register(ctx: Context, caller: ShopCaller) {
  const body = record(ctx.body);
  const name = text(body.name).trim();
  if (!name) return invalidBody("name");
  const unit: Unit = {
    uid: newUid(),
    name,
    serialNumber: `1-wendrilo|2-till|3-${newUid().slice(-12)}`,
    branchUid: text(body.branchUid) || null,
    environment: body.environment === "production" ? "production" : "simulation",
    status: "pending",
    nextAction: "generate_csr",
    hasCertificate: false,
    certificateExpiresAt: null,
    suspendedReason: null,
    createdAt: new Date().toISOString(),
  };
  units(caller).push(unit);
  return reply(egsUnitSchema, unit, 201);
}

function step(name: keyof typeof NEXT) {
  return withUnit((ctx, _caller, unit) => {
    const move = NEXT[name]!;
    if (!move.from.includes(unit.status)) return wrongStep(unit);
    if (name === "compliance-csid" && !/^\d{6}$/.test(text(record(ctx.body).otp))) return invalidBody("otp");
    unit.status = move.to;
    unit.nextAction = move.next;
    if (name === "production-csid") {
      unit.hasCertificate = true;
      unit.certificateExpiresAt = new Date(Date.now() + 365 * 86_400_000).toISOString();
    }
    if (name !== "compliance-checks") return reply(egsUnitSchema, unit);
    const checks = ["simplified_invoice", "simplified_credit_note", "simplified_debit_note"].map((invoiceType) => ({ invoiceType, passed: true, messages: [] }));
    return reply(complianceChecksSchema, { unit, checks });
  });
}

const suspend = withUnit((ctx, _caller, unit) => {
  const reason = text(record(ctx.body).reason).trim();
  if (!reason) return invalidBody("reason");
  if (unit.status === "retired") return wrongStep(unit);
  unit.status = "suspended";
  unit.suspendedReason = reason;
  unit.nextAction = "resume_unit";
  return reply(egsUnitSchema, unit);
});

const resume = withUnit((_ctx, _caller, unit) => {
  if (unit.status !== "suspended") return wrongStep(unit);
  unit.status = unit.hasCertificate ? "active" : "pending";
  unit.suspendedReason = null;
  unit.nextAction = unit.hasCertificate ? null : "generate_csr";
  return reply(egsUnitSchema, unit);
});

const retire = withUnit((_ctx, _caller, unit) => {
  unit.status = "retired";
  unit.nextAction = null;
  return reply(egsUnitSchema, unit);
});

// The key is made once per unit here; a real cloud releases the one sealed at onboarding.
const stampKey = withUnit((_ctx, caller, unit) => {
  if (unit.status !== "active") return wrongStep(unit);
  const areas = areasOf(caller.tenant);
  const key = (areas.zatcaStampKeys[unit.uid] ??= issueStampKey(unit.serialNumber));
  const chain = areas.zatcaChains[unit.uid];
  return reply(stampKeySchema, {
    egsUnitUid: unit.uid,
    egsSerialNumber: unit.serialNumber,
    environment: unit.environment,
    privateKeyPkcs8: key.privateKeyPkcs8,
    certificatePem: key.certificatePem,
    supplier: {
      registrationName: caller.tenant.name,
      vatNumber: "300000000000003",
      address: { streetName: "King Fahd Road", buildingNumber: "1234", citySubdivisionName: "Al Olaya", cityName: "Riyadh", postalZone: "12211", countryCode: "SA" },
    },
    invoiceTypes: ["simplified"],
    chain: { icv: chain?.icv ?? 0, previousInvoiceHash: chain?.hash ?? "" },
    releasedAt: new Date().toISOString(),
  });
});

// The stand-in's document hash: stable per invoice, the length of a real one.
const hashOf = (submission: Submission) => createHash("sha256").update(submission.invoiceUuid).digest("base64");

/** A new submission at the unit's next ICV, or at the one a till signed; the unit's chain moves on. */
function newSubmission(caller: ShopCaller, body: Record<string, unknown>, unit: Unit, signed: { icv: number; hash: string } | null): Submission {
  const now = new Date().toISOString();
  const chains = areasOf(caller.tenant).zatcaChains;
  const last = chains[unit.uid]?.icv ?? 0;
  const submission: Submission = {
    submissionUid: newUid(),
    invoiceUid: text(body.invoiceUid),
    egsUnitUid: unit.uid,
    kind: "reporting",
    status: "accepted",
    icv: signed?.icv ?? last + 1,
    invoiceUuid: text(body.invoiceUuid) || newUid(),
    issuedAt: text(body.issuedAt) || now,
    attempts: 1,
    submittedAt: now,
    createdAt: now,
    updatedAt: now,
    warnings: [],
    errors: [],
    acceptedWithWarnings: false,
    deadLetter: null,
  };
  submissions(caller).push(submission);
  if (submission.icv > last) chains[unit.uid] = { icv: submission.icv, hash: signed?.hash ?? hashOf(submission) };
  return submission;
}

// An invoice filed on an active unit; the same invoice again gives its first submission back.
function file(ctx: Context, caller: ShopCaller, signed: { icv: number; hash: string } | null): { submission: Submission; duplicate: boolean } | Answer {
  const body = record(ctx.body);
  if (!text(body.invoiceUid)) return invalidBody("invoiceUid");
  const unit = units(caller).find((u) => u.uid === text(body.egsUnitUid));
  if (!unit) return notFound("EGS unit", "وحدة فوترة");
  if (unit.status !== "active") return wrongStep(unit);
  const same = submissions(caller).find((s) => s.invoiceUid === text(body.invoiceUid));
  return { submission: same ?? newSubmission(caller, body, unit, signed), duplicate: same !== undefined };
}

// A document the till signed: its ICV and hash are its own, and the unit's chain follows them.
const submit = saudi((ctx, caller) => {
  const body = record(ctx.body);
  const icv = body.icv;
  if (typeof icv !== "number" || !Number.isSafeInteger(icv) || icv < 1) return invalidBody("icv");
  if (!/^[A-Za-z0-9+/]{43}=$/.test(text(body.invoiceHash))) return invalidBody("invoiceHash");
  if (!text(body.signedXmlBase64)) return invalidBody("signedXmlBase64");
  const filed = file(ctx, caller, { icv, hash: text(body.invoiceHash) });
  return isAnswer(filed) ? filed : reply(submissionSchema, filed.submission, filed.duplicate ? 200 : 201);
});

// A request the cloud stamps: checked by the schema the till builds it with.
const issue = saudi((ctx, caller) => {
  const request = zatcaInvoiceRequestSchema.safeParse(ctx.body);
  if (!request.success) return invalidBody(request.error.issues.map((i) => i.path.join(".") || "request").join(", "));
  const filed = file(ctx, caller, null);
  if (isAnswer(filed)) return filed;
  const { submission, duplicate } = filed;
  // A document to a VAT-registered buyer is standard, and so is each credit note naming that buyer.
  const standard = request.data.buyer?.vatNumber !== undefined;
  return reply(issuedInvoiceSchema, {
    invoiceUid: submission.invoiceUid,
    egsUnitUid: submission.egsUnitUid,
    invoiceUuid: submission.invoiceUuid,
    icv: submission.icv,
    invoiceTypeName: standard ? "0100000" : "0200000",
    subtype: standard ? "standard" : "simplified",
    qrBase64: Buffer.from(caller.tenant.name).toString("base64"),
    invoiceHash: hashOf(submission),
    disposition: "print",
    submission,
    duplicate,
    clearedInvoiceBase64: null,
  });
});

const list = saudi((ctx, caller) => reply(submissionListSchema, { submissions: listed(ctx, submissions(caller), ["status", "egsUnitUid"]) }));

function oneSubmission(handler: (submission: Submission) => Answer) {
  return saudi((ctx, caller) => {
    const found = submissions(caller).find((s) => s.submissionUid === ctx.params[0]);
    return found ? handler(found) : notFound("submission", "إرسال");
  });
}

const retry = oneSubmission((submission) => {
  if (submission.status === "accepted") return refusal(409, "submission_already_accepted", "This invoice was already accepted.", "تم قبول هذه الفاتورة من قبل.");
  submission.attempts += 1;
  submission.status = "queued";
  submission.updatedAt = new Date().toISOString();
  return reply(submissionSchema, submission);
});

const compliance = forShop((_ctx, caller) => {
  const filed = submissions(caller);
  const pending = filed.filter((s) => s.status === "queued" || s.status === "submitted");
  return reply(complianceSchema, {
    enabled: caller.tenant.country === "SA",
    activeUnits: units(caller).filter((u) => u.status === "active").length,
    pending: pending.length,
    rejected: filed.filter((s) => s.status === "rejected").length,
    overdue: pending.filter((s) => Date.parse(s.issuedAt) < Date.now() - 24 * 3_600_000).length,
    oldestPendingAt: pending[0]?.issuedAt ?? null,
  });
});

// The authority's verdict on a filed invoice, set by a test (the stand-in accepts everything).
function setVerdict(ctx: Context) {
  const status = text(record(ctx.body).status);
  for (const tenant of ctx.double.world.tenants) {
    const found = (areasOf(tenant).zatcaSubmissions as Submission[]).find((s) => s.submissionUid === ctx.params[0]);
    if (!found) continue;
    const verdict = submissionSchema.shape.status.safeParse(status);
    if (!verdict.success) return invalidBody("status");
    found.status = verdict.data;
    return reply(submissionSchema, found);
  }
  return notFound("submission", "إرسال");
}

export const zatcaRoutes = [
  route("GET", "/api/zatca/egs-units", saudi((_ctx, caller) => reply(egsUnitListSchema, { units: units(caller) }))),
  route("POST", "/api/zatca/egs-units", saudi(register)),
  route("GET", "/api/zatca/egs-units/{x}", withUnit((_ctx, _caller, unit) => reply(egsUnitSchema, unit))),
  route("PUT", "/api/zatca/egs-units/{x}/csr", step("csr")),
  route("POST", "/api/zatca/egs-units/{x}/compliance-csid", step("compliance-csid")),
  route("POST", "/api/zatca/egs-units/{x}/compliance-checks", step("compliance-checks")),
  route("POST", "/api/zatca/egs-units/{x}/production-csid", step("production-csid")),
  route("POST", "/api/zatca/egs-units/{x}/suspend", suspend),
  route("POST", "/api/zatca/egs-units/{x}/resume", resume),
  route("POST", "/api/zatca/egs-units/{x}/retire", retire),
  route("POST", "/api/zatca/egs-units/{x}/stamp-key", stampKey),
  route("POST", "/api/zatca/invoices", issue),
  route("POST", "/api/zatca/submissions", submit),
  route("GET", "/api/zatca/submissions", list),
  route("GET", "/api/zatca/submissions/{x}", oneSubmission((submission) => reply(submissionSchema, submission))),
  route("POST", "/api/zatca/submissions/{x}/retry", retry),
  route("GET", "/api/zatca/compliance", compliance),
  route("POST", "/__double/zatca/submissions/{x}/status", setVerdict),
];
