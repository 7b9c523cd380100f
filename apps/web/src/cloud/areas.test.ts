import type { Harness } from "@wendrilo/cloud-double/testing";
import { beforeAll, describe, expect, it } from "vitest";
import { createApiClient, type ApiClient } from "./client";
import { ApiContractError, ApiHttpError } from "./errors";
import { PUBLISHED } from "./published-operations";
import { cloudDoubleForFile } from "./testing";
import { request as zatcaRequest } from "../zatca/testing/requests";

// Every operation against the cloud stand-in, in an order where each finds what it needs: the
// request as it arrived (method, path, bearer) and an answer its schema accepted.
const cloud = cloudDoubleForFile();
const DEVICE = "01J0000000000000000000TEST";
const today = new Date().toISOString().slice(0, 10);

interface Shops {
  h: Harness;
  sa: ApiClient;
  eg: ApiClient;
  open: ApiClient;
  // Uids made along the walk, read by later rows.
  s: Record<string, string>;
}

const clientWith = (h: Harness, accessToken: string | null) =>
  createApiClient({
    baseUrl: h.cloud.origin,
    getTokens: () => (accessToken ? { accessToken, refreshToken: "unused", expiresIn: 900 } : null),
  });

function insert(tableName: string, rowUid: string, payload: Record<string, unknown>) {
  return { eventId: `seed-${tableName}-${rowUid}`, tableName, action: "insert", rowUid, payload };
}

async function seedShop(h: Harness, token: string): Promise<void> {
  const events = [
    insert("invoices", "inv-1", { invoice_number: "1001", total: 2300, currency: "SAR", status: "completed", sold_at: `${today}T09:00:00Z` }),
    insert("invoice_items", "item-1", { invoice_uid: "inv-1", product_name: "قهوة عربية", qty: 2, unit_price: 1150, total: 2300 }),
    insert("pos_customers", "cust-1", { name: "سالم" }),
    insert("purchase_orders", "po-1", { supplier_name: "مورد" }),
    insert("product_batches", "batch-1", { product_uid: "p-1", batch_number: "B1", expiry_date: today }),
  ];
  expect((await h.call("POST", "/api/sync/push", { token, body: { events } })).status).toBe(200);
  await h.call("POST", "/__double/orders", {
    body: { tenantUid: h.demo.tenantUid, orders: [{ uid: "o-1", customerName: "ليلى", total: 1500 }, { uid: "o-2" }, { uid: "o-3" }] },
  });
  await h.call("POST", "/__double/scan-and-go", { body: { tenantUid: h.demo.tenantUid, code: "482913", items: [{ barcode: "6281001000017", quantity: 2 }], total: 200 } });
}

type Row = [method: string, path: string, bearer: boolean, run: (shops: Shops) => Promise<unknown>];

const staffCode = async ({ h }: Shops, key: string) => {
  const codes = (await h.call("GET", `/__double/staff-codes?tenantUid=${h.demo.tenantUid}`)).body as Record<string, { code: string }>;
  return codes[key]!.code;
};

const NEW_ACCOUNT = { name: "منيرة", email: "new@shop.test", password: "a-long-password" };
const PHONE = "+966500000009";
const ETA_DEVICE = { name: "till 1", issuerRin: "123456789", branchCode: "0", serial: "POS-1", clientId: "c", clientSecret: "s", presharedKey: "k" };

async function sentCode({ h }: Shops, to: string): Promise<string> {
  return (await h.call("GET", `/__double/codes?to=${encodeURIComponent(to)}`)).body.code as string;
}

const WALK: Row[] = [
  ["GET", "/api/auth/methods", false, ({ open }) => open.auth.methods()],
  ["GET", "/api/tenant/resolve", false, ({ open }) => open.tenants.resolve()],
  ["POST", "/api/auth/register", false, ({ open }) => open.auth.register(NEW_ACCOUNT)],
  ["POST", "/api/auth/email/verify/resend", false, ({ open }) => open.auth.emailVerifyResend({ email: NEW_ACCOUNT.email })],
  ["POST", "/api/auth/email/verify", false, async (shops) => shops.open.auth.emailVerify({ email: NEW_ACCOUNT.email, code: await sentCode(shops, NEW_ACCOUNT.email) })],
  ["POST", "/api/auth/otp/request", false, ({ open }) => open.auth.otpRequest({ identifier: NEW_ACCOUNT.email })],
  ["POST", "/api/auth/otp/verify", false, async (shops) => shops.open.auth.otpVerify({ identifier: NEW_ACCOUNT.email, code: await sentCode(shops, NEW_ACCOUNT.email) })],
  [
    "POST",
    "/api/auth/second-factor/send",
    false,
    async ({ h, open, s }) => {
      await h.call("POST", "/__double/accounts/flags", { body: { email: NEW_ACCOUNT.email, secondFactor: true } });
      const asked = await open.auth.login({ email: NEW_ACCOUNT.email, password: NEW_ACCOUNT.password });
      s.challenge = "challenge" in asked ? asked.challenge : "";
      return open.auth.secondFactorSend({ challenge: s.challenge });
    },
  ],
  ["POST", "/api/auth/second-factor", false, async (shops) => shops.open.auth.secondFactor({ challenge: shops.s.challenge, code: await sentCode(shops, NEW_ACCOUNT.email) })],
  ["POST", "/api/auth/phone/change/request", true, ({ sa }) => sa.auth.phoneChangeRequest({ phone: PHONE })],
  ["POST", "/api/auth/phone/change/confirm", true, async (shops) => shops.sa.auth.phoneChangeConfirm({ phone: PHONE, code: await sentCode(shops, PHONE) })],
  ["POST", "/api/auth/login", false, ({ h, open }) => open.auth.login({ email: h.demo.owner.email, password: h.demo.owner.password })],
  ["POST", "/api/auth/social", false, ({ h, open }) => open.auth.social({ provider: "stand-in", idToken: h.demo.owner.email })],
  ["GET", "/api/auth/me", true, ({ sa }) => sa.auth.me()],
  ["POST", "/api/auth/logout", false, ({ open }) => open.auth.logout("no-such-token")],
  ["GET", "/api/status", false, ({ open }) => open.service.status()],
  ["POST", "/api/tenants/select", true, ({ h, sa }) => sa.tenants.select(h.demo.tenantUid)],
  ["GET", "/api/staff-auth/settings", true, ({ sa }) => sa.staffAuth.settings()],
  ["PUT", "/api/staff-auth/settings", true, ({ sa }) => sa.staffAuth.saveSettings({ sessionIdleMinutes: 20 })],
  ["POST", "/api/staff-auth/login", true, ({ h, sa }) => sa.staffAuth.login({ staffUid: h.demo.staff[1]!.uid, pin: h.demo.staff[1]!.pin })],
  ["POST", "/api/staff-auth/login/owner", true, ({ h, sa }) => sa.staffAuth.loginOwner({ pin: h.demo.staff[0]!.pin })],
  ["POST", "/api/staff-auth/otp/request", true, ({ h, sa }) => sa.staffAuthCodes.otpRequest({ staffUid: h.demo.staff[1]!.uid })],
  [
    "POST",
    "/api/staff-auth/login/second-step",
    true,
    async (shops) => {
      const staffUid = shops.h.demo.staff[1]!.uid;
      return shops.sa.staffAuth.loginSecondStep({ staffUid, code: await staffCode(shops, `otp:${staffUid}`) });
    },
  ],
  ["GET", "/api/staff-auth/sessions", true, ({ sa }) => sa.staffAuth.sessions()],
  ["POST", "/api/staff-auth/logout", true, ({ sa }) => sa.staffAuth.logout("no-such-session")],
  ["POST", "/api/staff-auth/owner-pin-reset/request", true, ({ sa }) => sa.staffAuthCodes.ownerPinResetRequest({})],
  [
    "POST",
    "/api/staff-auth/owner-pin-reset/confirm",
    true,
    async (shops) => shops.sa.staffAuthCodes.ownerPinResetConfirm({ code: await staffCode(shops, `pin-reset:${shops.h.demo.staff[0]!.uid}`), pin: "13579" }),
  ],
  ["POST", "/api/staff-auth/passkeys/options", true, ({ h, sa }) => sa.passkeys.options({ staffUid: h.demo.staff[1]!.uid })],
  ["POST", "/api/staff-auth/passkeys", true, async ({ h, sa, s }) => (s.passkey = (await sa.passkeys.register({ staffUid: h.demo.staff[1]!.uid, credentialId: "cred-1", label: "هاتف" })).uid)],
  ["GET", "/api/staff-auth/passkeys", true, ({ h, sa }) => sa.passkeys.list({ staffUid: h.demo.staff[1]!.uid })],
  ["DELETE", "/api/staff-auth/passkeys/{x}", true, ({ sa, s }) => sa.passkeys.remove(s.passkey!)],
  ["POST", "/api/zatca/egs-units", true, async ({ sa, s }) => (s.unit = (await sa.zatca.registerUnit({ name: "الكاشير ١" })).uid)],
  ["GET", "/api/zatca/egs-units", true, ({ sa }) => sa.zatca.units()],
  ["GET", "/api/zatca/egs-units/{x}", true, ({ sa, s }) => sa.zatca.unit(s.unit!)],
  ["PUT", "/api/zatca/egs-units/{x}/csr", true, ({ sa, s }) => sa.zatca.putCsr(s.unit!, { csr: "stand-in" })],
  ["POST", "/api/zatca/egs-units/{x}/compliance-csid", true, ({ sa, s }) => sa.zatca.complianceCsid(s.unit!, { otp: "123456" })],
  ["POST", "/api/zatca/egs-units/{x}/compliance-checks", true, ({ sa, s }) => sa.zatca.complianceChecks(s.unit!)],
  ["POST", "/api/zatca/egs-units/{x}/production-csid", true, ({ sa, s }) => sa.zatca.productionCsid(s.unit!)],
  ["POST", "/api/zatca/egs-units/{x}/stamp-key", true, ({ sa, s }) => sa.zatca.stampKey(s.unit!)],
  ["POST", "/api/zatca/invoices", true, ({ sa, s }) => sa.zatca.issueInvoice({ ...zatcaRequest(), invoiceUid: "inv-1", egsUnitUid: s.unit! })],
  [
    "POST",
    "/api/zatca/submissions",
    true,
    async ({ sa, s }) => (s.submission = (await sa.zatca.submit({ invoiceUid: "inv-2", egsUnitUid: s.unit!, icv: 2, invoiceHash: `${"A".repeat(43)}=`, signedXmlBase64: "PEludm9pY2UvPg==" })).submissionUid),
  ],
  ["GET", "/api/zatca/submissions", true, ({ sa, s }) => sa.zatca.submissions({ egsUnitUid: s.unit!, limit: 10 })],
  ["GET", "/api/zatca/submissions/{x}", true, ({ sa, s }) => sa.zatca.submission(s.submission!)],
  [
    "POST",
    "/api/zatca/submissions/{x}/retry",
    true,
    async ({ h, sa, s }) => {
      await h.call("POST", `/__double/zatca/submissions/${s.submission}/status`, { body: { status: "failed" } });
      return sa.zatca.retry(s.submission!);
    },
  ],
  ["GET", "/api/zatca/compliance", true, ({ sa }) => sa.zatca.compliance()],
  ["POST", "/api/zatca/egs-units/{x}/suspend", true, ({ sa, s }) => sa.zatca.suspend(s.unit!, { reason: "صيانة" })],
  ["POST", "/api/zatca/egs-units/{x}/resume", true, ({ sa, s }) => sa.zatca.resume(s.unit!)],
  ["POST", "/api/zatca/egs-units/{x}/retire", true, ({ sa, s }) => sa.zatca.retire(s.unit!)],
  [
    "POST",
    "/api/tenants",
    true,
    async (shops) => {
      const egypt = await shops.sa.tenants.create({ name: "متجر القاهرة", country: "EG" });
      shops.eg = clientWith(shops.h, egypt.tokens.accessToken);
    },
  ],
  ["POST", "/api/eta/devices", true, async ({ eg, s }) => (s.etaDevice = (await eg.eta.registerDevice(ETA_DEVICE)).uid)],
  ["GET", "/api/eta/devices", true, ({ eg }) => eg.eta.devices()],
  ["POST", "/api/eta/devices/{x}/test", true, ({ eg, s }) => eg.eta.testDevice(s.etaDevice!)],
  ["POST", "/api/eta/taxpayer", true, ({ eg }) => eg.eta.saveTaxpayer({ registrationNumber: "123456789", clientId: "id", clientSecret: "secret" })],
  ["GET", "/api/eta/taxpayer", true, ({ eg }) => eg.eta.taxpayer()],
  ["POST", "/api/eta/taxpayer/test", true, ({ eg }) => eg.eta.testTaxpayer()],
  ["POST", "/api/eta/invoices", true, async ({ eg, s }) => (s.etaInvoice = (await eg.eta.createInvoice({ internalId: "E-1", documentType: "i", version: "1.0", receiver: { type: "P", id: "", name: "عميل" }, total: 11400, deviceUid: s.etaDevice })).uid)],
  ["GET", "/api/eta/invoices/{x}/signing-payload", true, ({ eg, s }) => eg.eta.signingPayload(s.etaInvoice!)],
  ["POST", "/api/eta/invoices/{x}/signature", true, ({ eg, s }) => eg.eta.signature(s.etaInvoice!, { value: "c2lnbmVk".repeat(20) })],
  ["POST", "/api/eta/invoices/{x}/submit", true, ({ eg, s }) => eg.eta.submitInvoice(s.etaInvoice!)],
  ["GET", "/api/eta/invoices", true, ({ eg }) => eg.eta.invoices({ status: "accepted" })],
  ["GET", "/api/eta/submissions", true, ({ eg }) => eg.eta.submissions({ limit: 5 })],
  ["POST", "/api/media/uploads", true, async ({ sa, s }) => (s.upload = (await sa.media.upload({ contentType: "image/png", bytes: 2048 })).uploadUid)],
  ["POST", "/api/media/uploads/{x}/complete", true, ({ sa, s }) => sa.media.completeUpload(s.upload!)],
  ["POST", "/api/media/shop-logo/uploads", true, async ({ sa, s }) => (s.logo = (await sa.media.shopLogoUpload({ contentType: "image/webp", bytes: 512 })).uploadUid)],
  ["POST", "/api/media/shop-logo/uploads/{x}/complete", true, ({ sa, s }) => sa.media.completeShopLogo(s.logo!)],
  ["GET", "/api/media/storage", true, ({ sa }) => sa.media.storage()],
  ["PUT", "/api/messaging/customers/{x}/consent", true, ({ sa }) => sa.messaging.saveConsent("cust-1", { whatsapp: true, sms: false })],
  ["GET", "/api/messaging/customers/{x}/consent", true, ({ sa }) => sa.messaging.consent("cust-1")],
  ["POST", "/api/messaging/customers/{x}/debt-reminder", true, ({ sa }) => sa.messaging.debtReminder("cust-1", {})],
  ["POST", "/api/messaging/customers/{x}/statement-share", true, ({ sa }) => sa.messaging.statementShare("cust-1", {})],
  ["POST", "/api/messaging/invoices/{x}/share", true, ({ sa }) => sa.messaging.invoiceShare("inv-1", { phone: "+966500000002" })],
  ["POST", "/api/messaging/supplier-order", true, ({ sa }) => sa.messaging.supplierOrder({ purchaseOrderUid: "po-1" })],
  ["GET", "/api/messaging/owner-daily-summary", true, ({ sa }) => sa.messaging.dailySummary()],
  ["PUT", "/api/messaging/owner-daily-summary", true, ({ sa }) => sa.messaging.saveDailySummary({ enabled: true, sendAt: "21:30" })],
  ["GET", "/api/messaging/owner-weekly-guard", true, ({ sa }) => sa.messaging.weeklyGuard()],
  ["PUT", "/api/messaging/owner-weekly-guard", true, ({ sa }) => sa.messaging.saveWeeklyGuard({ enabled: true, weekday: 5 })],
  ["GET", "/api/exports", true, ({ sa }) => sa.exports.manifest()],
  ["GET", "/api/exports/{x}", true, ({ sa }) => sa.exports.csv("invoices")],
  ["GET", "/api/orders/inbox", true, ({ sa }) => sa.orders.inbox()],
  ["POST", "/api/orders/{x}/accept", true, ({ sa }) => sa.orders.accept("o-1")],
  ["POST", "/api/orders/{x}/status", true, ({ sa }) => sa.orders.status("o-1", { status: "ready" })],
  ["POST", "/api/orders/{x}/reject", true, ({ sa }) => sa.orders.reject("o-2", { reason: "نفد المخزون" })],
  ["POST", "/api/orders/{x}/sold", true, ({ sa }) => sa.orders.sold("o-3", { invoiceUid: "inv-1" })],
  ["GET", "/api/orders/ratings", true, ({ sa }) => sa.orders.ratings()],
  ["POST", "/api/orders/scan-and-go/claim", true, async ({ sa, s }) => (s.basket = (await sa.scanAndGo.claim({ code: "482913" })).basketUid)],
  ["POST", "/api/orders/scan-and-go/sold", true, ({ sa, s }) => sa.scanAndGo.sold({ basketUid: s.basket!, invoiceUid: "inv-1" })],
  ["POST", "/api/receipts/invoices/{x}/link", true, async ({ sa, s }) => (s.receiptToken = (await sa.receipts.link("inv-1")).token)],
  ["POST", "/api/public/receipts/view", false, ({ open, s }) => open.receipts.view({ token: s.receiptToken! })],
  ["POST", "/api/branches", true, async ({ sa, s }) => (s.branch = (await sa.branches.create({ nameAr: "فرع الشمال", nameEn: "North", code: "N1" })).uid)],
  ["GET", "/api/branches", true, ({ sa }) => sa.branches.list()],
  ["PATCH", "/api/branches/{x}", true, ({ sa, s }) => sa.branches.update(s.branch!, { nameEn: "North branch" })],
  ["POST", "/api/branches/devices", true, ({ sa, s }) => sa.branches.assignDevice({ deviceUid: DEVICE, branchUid: s.branch! })],
  ["GET", "/api/branches/devices", true, ({ sa }) => sa.branches.devices()],
  ["POST", "/api/branches/{x}/staff/{x}", true, ({ h, sa, s }) => sa.branches.assignStaff(s.branch!, h.demo.staff[1]!.uid)],
  ["DELETE", "/api/branches/{x}/staff/{x}", true, ({ h, sa, s }) => sa.branches.unassignStaff(s.branch!, h.demo.staff[1]!.uid)],
  ["GET", "/api/branches/staff", true, ({ sa }) => sa.branches.staff()],
  ["POST", "/api/branches/{x}/archive", true, ({ sa, s }) => sa.branches.archive(s.branch!)],
  ["GET", "/api/branches/anomalies", true, ({ sa }) => sa.branches.anomalies()],
  ["POST", "/api/domains", true, async ({ sa, s }) => (s.domain = (await sa.domains.add({ hostname: "shop.example.test" })).uid)],
  ["GET", "/api/domains", true, ({ sa }) => sa.domains.list()],
  ["POST", "/api/domains/{x}/verify", true, ({ sa, s }) => sa.domains.verify(s.domain!)],
  ["DELETE", "/api/domains/{x}", true, ({ sa, s }) => sa.domains.remove(s.domain!)],
  ["GET", "/api/activity", true, async ({ sa, s }) => (s.activity = (await sa.activity.list({ table: "invoices" })).entries[0]!.uid)],
  ["GET", "/api/activity/{x}/row", true, ({ sa, s }) => sa.activity.row(s.activity!)],
  ["POST", "/api/channels/link-codes", true, async ({ h, sa }) => {
    const { code } = await sa.channels.linkCode({ channel: "whatsapp" });
    await h.call("POST", "/__double/channels/redeem", { body: { code, handle: "+966500000003" } });
  }],
  ["GET", "/api/channels/links", true, async ({ sa, s }) => (s.link = (await sa.channels.links()).links[0]!.uid)],
  ["DELETE", "/api/channels/links/{x}", true, ({ sa, s }) => sa.channels.unlink(s.link!)],
  ["GET", "/api/catalogue/barcode", true, ({ sa }) => sa.catalogue.barcode({ code: "6281001000017" })],
  ["POST", "/api/ai/catalogue/translate", true, ({ sa }) => sa.catalogue.translate({ items: [{ key: "p1", nameAr: "عصير برتقال" }] })],
  ["POST", "/api/ai/vision/read", true, ({ sa }) => sa.vision.read({ imageBase64: "aGVsbG8=" })],
  ["POST", "/api/ai/rules/parse", true, ({ sa }) => sa.rules.parse({ text: "خصم 10% على القهوة" })],
  ["POST", "/api/ai/assistant", true, ({ sa }) => sa.assistant.ask({ question: "sales today" })],
  ["POST", "/api/ai/chat", true, async ({ sa, s }) => (s.conversation = (await sa.assistant.chat({ message: "الأكثر مبيعا" })).conversationUid)],
  ["GET", "/api/ai/conversations", true, ({ sa }) => sa.assistant.conversations()],
  ["GET", "/api/ai/conversations/{x}/messages", true, ({ sa, s }) => sa.assistant.messages(s.conversation!)],
  ["POST", "/api/ai/memory", true, async ({ sa, s }) => (s.memory = (await sa.assistant.remember({ text: "نغلق يوم الجمعة" })).uid)],
  ["GET", "/api/ai/memory", true, ({ sa }) => sa.assistant.memory()],
  ["DELETE", "/api/ai/memory/{x}", true, ({ sa, s }) => sa.assistant.forget(s.memory!)],
  ["DELETE", "/api/ai/memory", true, ({ sa }) => sa.assistant.forgetAll()],
  ["GET", "/api/ai/settings", true, ({ sa }) => sa.assistant.settings()],
  ["PUT", "/api/ai/settings", true, ({ sa }) => sa.assistant.saveSettings({ dailyBrief: true })],
  ["POST", "/api/ai/agents", true, async ({ sa, s }) => (s.agent = (await sa.assistant.createAgent({ name: "المخزون", purpose: "reorder" })).uid)],
  ["GET", "/api/ai/agents", true, ({ sa }) => sa.assistant.agents()],
  ["PUT", "/api/ai/agents/{x}/grants", true, ({ sa, s }) => sa.assistant.saveGrants(s.agent!, { grants: ["read_stock"] })],
  ["GET", "/api/ai/agents/{x}/grants", true, ({ sa, s }) => sa.assistant.grants(s.agent!)],
  ["GET", "/api/ai/agents/{x}/tools", true, ({ sa, s }) => sa.assistant.tools(s.agent!)],
  ["POST", "/api/ai/brief/refresh", true, ({ sa }) => sa.assistant.refreshBrief()],
  ["GET", "/api/ai/teaser", true, ({ sa }) => sa.assistant.teaser()],
  ["POST", "/api/ai/intents/{x}/outcome", true, ({ sa }) => sa.assistant.intentOutcome("intent-1", { outcome: "done" })],
  ["GET", "/api/benchmarks", true, ({ sa }) => sa.benchmarks.get()],
  ["GET", "/api/sadaqah/partners", true, ({ sa }) => sa.sadaqah.partners()],
  ["GET", "/api/admin/auth-methods", true, ({ sa }) => sa.admin.authMethods()],
  ["PUT", "/api/admin/auth-methods", true, ({ sa }) => sa.admin.saveAuthMethods({ methods: [{ key: "passkey", enabled: true }] })],
];

const pattern = (path: string) => new RegExp(`^${path.replace(/[.*+?^$()|[\]\\]/g, "\\$&").replace(/\{x\}/g, "[^/?]+")}(\\?.*)?$`);

// Not walked here: the sync requests and the refresh (their own tests), and the staff
// credentials, whose stand-in answer comes with offline staff sign-in.
const NOT_WALKED = new Set(["POST /api/sync/push", "GET /api/sync/pull", "GET /api/sync/snapshot", "POST /api/auth/refresh", "PUT /api/staff-auth/credentials"]);

describe("every operation against the stand-in", () => {
  it("walks every published operation but the ones named", () => {
    const walked = WALK.map(([method, path]) => `${method} ${path}`).sort();
    expect(walked).toEqual(PUBLISHED.map((op) => `${op.method} ${op.path}`).filter((op) => !NOT_WALKED.has(op)).sort());
    expect(WALK.every(([method, path, bearer]) => PUBLISHED.some((op) => op.method === method && op.path === path && op.auth === bearer))).toBe(true);
  });

  const shops = {} as Shops;
  beforeAll(async () => {
    const h = cloud();
    await h.reset();
    const token = await h.tokenFor(DEVICE);
    shops.h = h;
    shops.s = {};
    shops.sa = clientWith(h, token);
    shops.open = clientWith(h, null);
    await seedShop(h, token);
  });

  it.each(WALK)("%s %s", async (method, path, bearer, run) => {
    shops.h.cloud.double.requests = [];
    await run(shops);
    const sent = shops.h.cloud.double.requests.filter((r) => !r.path.startsWith("/__double/"));
    const last = sent.at(-1)!;
    expect({ method: last.method, status: last.status }).toEqual({ method, status: expect.any(Number) });
    expect(last.path).toMatch(pattern(path));
    expect(last.status).toBeLessThan(300);
    expect("authorization" in last.headers).toBe(bearer);
  });
});
