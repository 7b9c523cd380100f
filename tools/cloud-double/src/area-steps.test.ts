import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

// Areas whose steps come in an order: ZATCA onboarding and filing, Egypt's signed documents,
// staff codes, and the owner's sign-in methods.
let h: Harness;
let token: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.cloud.close());
beforeEach(async () => {
  await h.reset();
  token = await h.tokenFor("01J0000000000000000000TILL");
});

const api = (method: string, path: string, body?: unknown, as = token) => h.call(method, path, { token: as, body });

const sar = (amount: number) => ({ amount, currency: "SAR" });
const invoice = (invoiceUid: string, egsUnitUid: string) => ({
  invoiceUid, egsUnitUid, invoiceNumber: `N-${invoiceUid}`, issuedAt: "2024-05-01T10:00:00Z",
  lines: [{ name: "قهوة", quantity: "1", netAmount: sar(1000), taxAmount: sar(150), unitPrice: sar(1000), taxPercent: "15.00" }],
  netTotal: sar(1000), taxTotal: sar(150), grossTotal: sar(1150),
});

describe("ZATCA onboarding", () => {
  it("takes the steps only in order, and files an invoice once per invoice", async () => {
    const unit = (await api("POST", "/api/zatca/egs-units", { name: "till" })).body;
    const step = (path: string, body?: unknown) => api(path === "csr" ? "PUT" : "POST", `/api/zatca/egs-units/${unit.uid}/${path}`, body);
    expect(await step("production-csid")).toMatchObject({ status: 409, body: { message: "egs_unit_wrong_state" } });
    expect((await step("csr", {})).body).toMatchObject({ status: "csr_generated", nextAction: "provide_otp" });
    expect(await step("compliance-csid", { otp: "12" })).toMatchObject({ status: 400, body: { message: "invalid_body" } });
    expect((await step("compliance-csid", { otp: "123456" })).body.status).toBe("compliance_csid_issued");
    expect((await step("compliance-checks")).body.unit.status).toBe("compliance_checks_passed");
    expect((await api("POST", "/api/zatca/invoices", invoice("i1", unit.uid))).status).toBe(409);
    expect((await step("production-csid")).body).toMatchObject({ status: "active", hasCertificate: true });
    expect(await api("POST", "/api/zatca/invoices", { ...invoice("i1", unit.uid), grossTotal: sar(1), lines: [] })).toMatchObject({ status: 400, body: { message: "invalid_body" } });
    const first = await api("POST", "/api/zatca/invoices", invoice("i1", unit.uid));
    const again = await api("POST", "/api/zatca/invoices", invoice("i1", unit.uid));
    expect(first.body).toMatchObject({ duplicate: false, icv: 1, invoiceHash: expect.stringMatching(/^.{44}$/) });
    expect(again.body).toMatchObject({ duplicate: true, icv: 1, invoiceUuid: first.body.invoiceUuid });
    const address = { streetName: "Olaya", buildingNumber: "7788", citySubdivisionName: "Sulaimania", cityName: "Riyadh", postalZone: "12245" };
    const toBuyer = (vatNumber: string) => ({ ...invoice("i2", unit.uid), buyer: { name: "شركة", vatNumber, address } });
    expect(await api("POST", "/api/zatca/invoices", toBuyer("12345"))).toMatchObject({ status: 400, body: { message: "invalid_body" } });
    const standard = (await api("POST", "/api/zatca/invoices", toBuyer("311111111111113"))).body;
    expect(standard).toMatchObject({ icv: 2, invoiceTypeName: "0100000", subtype: "standard" });
    const key = (await step("stamp-key")).body;
    expect(key.chain).toEqual({ icv: 2, previousInvoiceHash: standard.invoiceHash });
    expect((await step("stamp-key")).body.privateKeyPkcs8).toBe(key.privateKeyPkcs8);
    const subject = execFileSync("openssl", ["x509", "-noout", "-subject", "-text"], { input: key.certificatePem, encoding: "utf8" });
    expect(subject).toContain("prime256v1");
    const pkcs8 = execFileSync("openssl", ["pkey", "-inform", "DER", "-pubout"], { input: Buffer.from(key.privateKeyPkcs8, "base64"), encoding: "utf8" });
    expect(execFileSync("openssl", ["x509", "-noout", "-pubkey"], { input: key.certificatePem, encoding: "utf8" })).toBe(pkcs8);
    expect((await step("suspend", {})).status).toBe(400);
    expect((await step("suspend", { reason: "audit" })).body).toMatchObject({ status: "suspended", nextAction: "resume_unit" });
    expect((await step("resume")).body.status).toBe("active");
    // openssl makes the unit's key and certificate, which takes a while on a busy machine.
  }, 30_000);

  it("lists submissions by unit and status, and retries only one not accepted", async () => {
    const unit = (await api("POST", "/api/zatca/egs-units", { name: "till" })).body;
    for (const [path, body] of [["csr", {}], ["compliance-csid", { otp: "123456" }], ["compliance-checks", {}], ["production-csid", {}]] as const) {
      await api(path === "csr" ? "PUT" : "POST", `/api/zatca/egs-units/${unit.uid}/${path}`, body);
    }
    const signed = { invoiceUid: "i9", egsUnitUid: unit.uid, icv: 5, invoiceHash: `${"A".repeat(43)}=`, signedXmlBase64: "PEludm9pY2UvPg==" };
    expect((await api("POST", "/api/zatca/submissions", { ...signed, icv: 0 })).status).toBe(400);
    const filed = (await api("POST", "/api/zatca/submissions", signed)).body;
    expect(filed.icv).toBe(5);
    // The unit's one chain moves on with what tills submit.
    expect((await api("POST", "/api/zatca/invoices", invoice("i10", unit.uid))).body.icv).toBe(6);
    expect((await api("POST", `/api/zatca/submissions/${filed.submissionUid}/retry`)).status).toBe(409);
    expect((await api("GET", `/api/zatca/submissions?status=accepted&egsUnitUid=${unit.uid}`)).body.submissions).toHaveLength(2);
    expect((await api("GET", "/api/zatca/submissions?status=rejected")).body.submissions).toEqual([]);
  });
});

describe("Egypt's e-receipts", () => {
  it("submits a document only once it is signed, for an Egyptian shop only", async () => {
    expect((await api("GET", "/api/eta/devices")).body.message).toBe("eta_not_applicable");
    const shop = (await api("POST", "/api/tenants", { name: "متجر", country: "EG" })).body.tokens.accessToken as string;
    const device = (await api("POST", "/api/eta/devices", { name: "till 1", issuerRin: "123456789", branchCode: "0", serial: "SN-1", clientId: "c", clientSecret: "s", presharedKey: "k" }, shop)).body;
    const receiver = { type: "P", id: "", name: "عميل" };
    const doc = (await api("POST", "/api/eta/invoices", { internalId: "E-1", documentType: "i", version: "1.0", receiver, total: 100, deviceUid: device.uid }, shop)).body;
    expect(await api("POST", `/api/eta/invoices/${doc.uid}/submit`, {}, shop)).toMatchObject({ status: 409, body: { message: "signature_missing" } });
    expect((await api("GET", `/api/eta/invoices/${doc.uid}/signing-payload`, undefined, shop)).body.canonical).toContain('"INTERNALID""E-1"');
    expect(await api("POST", `/api/eta/invoices/${doc.uid}/signature`, { value: "c2ln" }, shop)).toMatchObject({ status: 400, body: { message: "invalid_body" } });
    await api("POST", `/api/eta/invoices/${doc.uid}/signature`, { value: "c2ln".repeat(25) }, shop);
    expect((await api("POST", `/api/eta/invoices/${doc.uid}/submit`, {}, shop)).body).toMatchObject({ status: "accepted", validationStatus: "Valid" });
    expect((await api("GET", "/api/eta/submissions?status=accepted", undefined, shop)).body.submissions).toMatchObject([
      { deviceUid: device.uid, invoiceUid: doc.uid, receiptNumber: "E-1", status: "accepted", validationStatus: "Valid", attempts: 1 },
    ]);
    expect((await api("GET", "/api/zatca/egs-units", undefined, shop)).body.message).toBe("zatca_not_applicable");
  });

  it("keeps every field it is given and answers no secret", async () => {
    const shop = (await api("POST", "/api/tenants", { name: "متجر", country: "EG" })).body.tokens.accessToken as string;
    const address = { country: "EG", governate: "القاهرة", regionCity: "مدينة نصر", street: "عباس العقاد", buildingNumber: "12", floor: "3" };
    await api("POST", "/api/eta/taxpayer", { environment: "production", registrationNumber: "123456789", name: "بقالة", activityCode: "4711", address, signingMode: "unsigned_v09", clientId: "c", clientSecret: "tp-secret" }, shop);
    await api("POST", "/api/eta/devices", { name: "till 1", environment: "production", issuerRin: "123456789", branchCode: "7", activityCode: "4711", serial: "SN-1", posOsVersion: "OS 2", posModelFramework: "2", clientId: "dc", clientSecret: "dev-secret", presharedKey: "psk" }, shop);
    const taxpayer = await api("GET", "/api/eta/taxpayer", undefined, shop);
    const devices = await api("GET", "/api/eta/devices", undefined, shop);
    expect(taxpayer.body.taxpayer).toMatchObject({ environment: "production", signingMode: "unsigned_v09", hasClientSecret: true, address: { ...address, postalCode: null } });
    expect(devices.body.devices).toMatchObject([{ name: "till 1", environment: "production", branchCode: "7", activityCode: "4711", posOsVersion: "OS 2", posModelFramework: "2", clientId: "dc", hasClientSecret: true, hasPresharedKey: true }]);
    expect(JSON.stringify([taxpayer.body, devices.body])).not.toMatch(/tp-secret|dev-secret|psk/);
  });
});

describe("staff codes and sign-in methods", () => {
  const codes = async () => (await h.call("GET", `/__double/staff-codes?tenantUid=${h.demo.tenantUid}`)).body;

  it("resets the owner's PIN with the code sent, once", async () => {
    const owner = h.demo.staff[0]!;
    await api("POST", "/api/staff-auth/owner-pin-reset/request", {});
    const { code } = (await codes())[`pin-reset:${owner.uid}`];
    expect((await api("POST", "/api/staff-auth/owner-pin-reset/confirm", { code: code === "000000" ? "111111" : "000000", pin: "2222" })).status).toBe(401);
    expect((await api("POST", "/api/staff-auth/owner-pin-reset/confirm", { code, pin: "2222" })).body).toEqual({ reset: true, staffUid: owner.uid });
    expect((await api("POST", "/api/staff-auth/owner-pin-reset/confirm", { code, pin: "3333" })).status).toBe(401);
    expect((await api("POST", "/api/staff-auth/login/owner", { pin: "2222" })).status).toBe(200);
  });

  it("signs a cashier in at the second step with the code, and not with another", async () => {
    const cashier = h.demo.staff[1]!;
    await api("POST", "/api/staff-auth/otp/request", { staffUid: cashier.uid });
    const { code } = (await codes())[`otp:${cashier.uid}`];
    expect((await api("POST", "/api/staff-auth/login/second-step", { staffUid: h.demo.staff[0]!.uid, code })).status).toBe(401);
    expect((await api("POST", "/api/staff-auth/login/second-step", { staffUid: cashier.uid, code })).body).toMatchObject({ staffUid: cashier.uid, method: "otp" });
  });

  it("keeps at least one sign-in method, and only the owner changes them", async () => {
    const off = (key: string) => ({ key, enabled: false });
    expect((await api("PUT", "/api/admin/auth-methods", { methods: [off("password"), off("otp"), off("passkey")] })).body.message).toBe("no_method_left");
    expect((await api("PUT", "/api/admin/auth-methods", { methods: [{ key: "magic", enabled: true }] })).status).toBe(400);
    const manager = await h.tokenFor("01J0000000000000000000TILL", { rol: "manager" });
    expect((await api("PUT", "/api/admin/auth-methods", { methods: [off("otp")] }, manager)).status).toBe(403);
    expect((await api("PUT", "/api/admin/auth-methods", { methods: [off("otp")] })).body.methods).toContainEqual({ key: "otp", enabled: false });
  });
});
