import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

// The areas' state as the stand-in keeps it: synced rows read and written through the shop's
// log, the inbox's moves, links, consent, exports and the assistant's fixed questions.
const DEVICE = "01J0000000000000000000TILL";
let h: Harness;
let token: string;
const today = new Date().toISOString().slice(0, 10);

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.cloud.close());
beforeEach(async () => {
  await h.reset();
  token = await h.tokenFor(DEVICE);
});

const api = (method: string, path: string, body?: unknown) => h.call(method, path, { token, body });
const push = (events: unknown[]) => api("POST", "/api/sync/push", { events });
const row = (tableName: string, rowUid: string, payload: Record<string, unknown>) => ({ eventId: `e-${tableName}-${rowUid}`, tableName, action: "insert", rowUid, payload });

describe("branches through the shop's log", () => {
  it("a branch made through the API is pulled by a till, and its archive too", async () => {
    const made = await api("POST", "/api/branches", { nameAr: "فرع جدة", nameEn: "Jeddah", code: "JED" });
    expect(made).toMatchObject({ status: 201, body: { nameAr: "فرع جدة", status: "active" } });
    await api("POST", `/api/branches/${made.body.uid}/archive`);
    const pulled = await api("GET", "/api/sync/pull?since=0");
    const events = pulled.body.events.filter((e: { rowUid: string }) => e.rowUid === made.body.uid);
    expect(events.map((e: { action: string; deviceUid: string }) => [e.action, e.deviceUid])).toEqual([
      ["insert", "CLOUD"],
      ["update", "CLOUD"],
    ]);
    expect(events[1].payload).toMatchObject({ status: "archived" });
  });

  it("reads what tills pushed, and refuses a code another branch has", async () => {
    await push([row("branches", "b-till", { name_ar: "فرع الدمام", code: "DMM", status: "active" })]);
    expect((await api("GET", "/api/branches")).body.branches.map((b: { code: string }) => b.code).sort()).toEqual(["DMM", "MAIN"]);
    expect(await api("POST", "/api/branches", { nameAr: "نسخة", code: "DMM" })).toMatchObject({ status: 409, body: { message: "branch_code_taken" } });
  });

  it("assigns and removes staff as staff_branches rows; the device that pushed is listed", async () => {
    const cashier = h.demo.staff[1]!.uid;
    const made = await api("POST", "/api/branches", { nameAr: "فرع", code: "B2" });
    await api("POST", `/api/branches/${made.body.uid}/staff/${cashier}`);
    const assigned = (await api("GET", "/api/branches/staff")).body.staff.find((s: { staffUid: string }) => s.staffUid === cashier);
    expect(assigned.branchUids.sort()).toEqual([h.demo.branchUid, made.body.uid].sort());
    await api("DELETE", `/api/branches/${made.body.uid}/staff/${cashier}`);
    expect((await api("GET", "/api/branches/staff")).body.staff.find((s: { staffUid: string }) => s.staffUid === cashier).branchUids).toEqual([h.demo.branchUid]);
    await push([row("notes", "n1", {})]);
    expect((await api("GET", "/api/branches/devices")).body.devices).toEqual([{ uid: DEVICE, name: DEVICE.slice(-6), branchUid: null, revoked: false }]);
  });
});

describe("activity and exports", () => {
  it("lists the log newest first in pages, and shows a row as it stood after an entry", async () => {
    await push([row("notes", "n1", { text: "one" }), { eventId: "e2", tableName: "notes", action: "update", rowUid: "n1", payload: { text: "two" } }]);
    const first = await api("GET", "/api/activity?table=notes&limit=1");
    expect(first.body.entries.map((e: { uid: string }) => e.uid)).toEqual(["e2"]);
    const next = await api("GET", `/api/activity?table=notes&limit=1&before=${first.body.nextBefore}`);
    expect(next.body).toMatchObject({ entries: [{ uid: "e-notes-n1", action: "insert" }], nextBefore: null });
    expect((await api("GET", "/api/activity/e-notes-n1/row")).body.row).toMatchObject({ text: "one" });
    expect(await api("GET", "/api/activity?limit=abc")).toMatchObject({ status: 400, body: { message: "invalid_query" } });
  });

  it("exports a table as CSV with quoting, and formula-like text kept as text", async () => {
    await push([row("notes", "n1", { text: 'say "hi", then go', amount: -5, formula: "=1+1" })]);
    const csv = await api("GET", "/api/exports/notes");
    expect(csv.body).toBe('uid,amount,formula,text\r\nn1,-5,\'=1+1,"say ""hi"", then go"\r\n');
    expect((await api("GET", "/api/exports")).body.datasets).toContainEqual({ key: "notes", rows: 1 });
    expect(await api("GET", "/api/exports/no_such_table")).toMatchObject({ status: 404, body: { message: "export_not_found" } });
  });
});

describe("the orders inbox", () => {
  beforeEach(async () => {
    await h.call("POST", "/__double/orders", { body: { tenantUid: h.demo.tenantUid, orders: [{ uid: "o1" }, { uid: "o2", status: "completed" }] } });
  });

  it.each([
    { label: "accepts a pending order", steps: [["accept", {}]], status: 200, final: "accepted" },
    { label: "moves an accepted order to ready", steps: [["accept", {}], ["status", { status: "ready" }]], status: 200, final: "ready" },
    { label: "keeps the rejection's reason", steps: [["reject", { reason: "مغلق" }]], status: 200, final: "rejected" },
    { label: "refuses ready before accepting", steps: [["status", { status: "ready" }]], status: 409, final: "pending" },
    { label: "refuses a status that is not a move", steps: [["accept", {}], ["status", { status: "pending" }]], status: 400, final: "accepted" },
  ])("$label", async ({ steps, status, final }) => {
    let last = { status: 0 };
    for (const [action, body] of steps as [string, unknown][]) last = await api("POST", `/api/orders/o1/${action}`, body);
    expect(last.status).toBe(status);
    const inbox = await api("GET", "/api/orders/inbox");
    expect(inbox.body.orders.find((o: { uid: string }) => o.uid === "o1").status).toBe(final);
  });

  it("refuses to reject a completed order", async () => {
    expect(await api("POST", "/api/orders/o2/reject", {})).toMatchObject({ status: 409, body: { message: "transition_not_allowed", messageAr: expect.any(String), messageEn: expect.any(String) } });
  });
});

describe("links, consent and domains", () => {
  it("a receipt link shows that invoice to anyone holding it, and nothing for a wrong token", async () => {
    await push([
      row("invoices", "inv-1", { invoice_number: "7", total: 1150, currency: "SAR", sold_at: `${today}T10:00:00Z` }),
      row("invoice_items", "it-1", { invoice_uid: "inv-1", product_name: "قهوة", qty: 1, unit_price: 1150, total: 1150 }),
    ]);
    const link = await api("POST", "/api/receipts/invoices/inv-1/link");
    expect(link.status).toBe(201);
    const view = await h.call("POST", "/api/public/receipts/view", { body: { token: link.body.token } });
    expect(view.body).toMatchObject({ invoiceNumber: "7", total: 1150, lines: [{ name: "قهوة", quantity: 1, total: 1150 }] });
    expect((await h.call("POST", "/api/public/receipts/view", { body: { token: `${link.body.token}x` } })).status).toBe(404);
    expect((await api("POST", "/api/receipts/invoices/no-such/link")).status).toBe(404);
  });

  it("sends a customer nothing until they agree", async () => {
    await push([row("pos_customers", "c1", { name: "سالم" })]);
    expect(await api("POST", "/api/messaging/customers/c1/debt-reminder", {})).toMatchObject({ status: 409, body: { message: "consent_missing" } });
    await api("PUT", "/api/messaging/customers/c1/consent", { whatsapp: false, sms: true });
    expect(await api("POST", "/api/messaging/customers/c1/debt-reminder", {})).toMatchObject({ status: 200, body: { channel: "sms", status: "queued" } });
    expect(await api("PUT", "/api/messaging/customers/c1/consent", { whatsapp: "yes", sms: true })).toMatchObject({ status: 400 });
  });

  it("verifies a domain, refuses one twice, and forgets a removed one", async () => {
    const added = await api("POST", "/api/domains", { hostname: "Shop.Example.TEST" });
    expect(added.body).toMatchObject({ hostname: "shop.example.test", status: "pending", dnsRecord: { type: "TXT", name: "_wendrilo.shop.example.test" } });
    expect((await api("POST", "/api/domains", { hostname: "shop.example.test" })).status).toBe(409);
    expect((await api("POST", `/api/domains/${added.body.uid}/verify`)).body.status).toBe("verified");
    await api("DELETE", `/api/domains/${added.body.uid}`);
    expect((await api("GET", "/api/domains")).body.domains).toEqual([]);
    expect((await api("POST", "/api/domains", { hostname: "../etc" })).status).toBe(400);
  });
});

describe("the assistant's questions", () => {
  beforeEach(async () => {
    const yesterday = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);
    await push([
      row("invoices", "i1", { invoice_number: "A-1", total: 1000, sold_at: `${today}T08:00:00Z`, status: "completed" }),
      row("invoices", "i2", { invoice_number: "A-2", total: 2500, sold_at: `${today}T09:00:00Z`, status: "completed" }),
      row("invoices", "i3", { invoice_number: "A-3", total: 700, sold_at: `${yesterday}T09:00:00Z`, status: "completed" }),
      row("invoice_items", "x1", { invoice_uid: "i1", product_name: "قهوة", qty: 1 }),
      row("invoice_items", "x2", { invoice_uid: "i2", product_name: "شاي", qty: 5 }),
      row("products", "p1", { name_ar: "شاي", name_en: "Tea" }),
      row("stock_movements", "m1", { product_uid: "p1", qty_delta: 12 }),
      row("stock_movements", "m2", { product_uid: "p1", qty_delta: -5 }),
      row("product_batches", "b1", { product_uid: "p1", batch_number: "L7", expiry_date: today }),
    ]);
  });
  const ask = async (question: string) => (await api("POST", "/api/ai/assistant", { question })).body;

  it.each([
    { question: "sales today", intent: "sales_for_period", data: { invoices: 2, total: 3500 } },
    { question: "مبيعات أمس", intent: "sales_for_period", data: { invoices: 1, total: 700 } },
    { question: `sales ${today}`, intent: "sales_for_period", data: { invoices: 2 } },
    { question: "best sellers", intent: "best_sellers", data: { items: [{ name: "شاي", quantity: 5 }, { name: "قهوة", quantity: 1 }] } },
    { question: "stock of Tea", intent: "stock_of_product", data: { onHand: 7 } },
    { question: "مخزون شاي", intent: "stock_of_product", data: { onHand: 7 } },
    { question: "expiring batches", intent: "expiring_batches", data: { batches: [{ batchNumber: "L7" }] } },
    { question: "invoice A-2", intent: "invoice_by_number", data: { total: 2500 } },
    { question: "فاتورة رقم A-1", intent: "invoice_by_number", data: { total: 1000 } },
    { question: "invoices today", intent: "sales_for_period", data: { invoices: 2 } },
  ])("$question", async ({ question, intent, data }) => {
    expect(await ask(question)).toMatchObject({ answered: true, intent, data });
  });

  it.each(["what will sell next year?", "فاتورة Z-9", "stock of unicorn"])("says plainly it cannot answer %s", async (question) => {
    const answer = await ask(question);
    expect(answer.answered).toBe(false);
    expect(answer.textAr.length).toBeGreaterThan(0);
    expect(answer.textEn.length).toBeGreaterThan(0);
  });

  it("keeps a chat's turns in its conversation", async () => {
    const first = await api("POST", "/api/ai/chat", { message: "sales today", language: "en" });
    expect(first.body.reply.text).toBe("Sales (today): 2 invoices totalling 35.00.");
    await api("POST", "/api/ai/chat", { message: "best sellers", conversationUid: first.body.conversationUid });
    const messages = await api("GET", `/api/ai/conversations/${first.body.conversationUid}/messages?limit=3`);
    expect(messages.body.messages.map((m: { role: string }) => m.role)).toEqual(["assistant", "user", "assistant"]);
    expect((await api("POST", "/api/ai/chat", { message: "hi", conversationUid: "no-such" })).status).toBe(404);
  });

  it.each([
    { text: "خصم 10% على القهوة", rule: { kind: "discount", target: "القهوة", value: 10, unit: "percent" } },
    { text: "reorder water at 5", rule: { kind: "reorder", target: "water", value: 5, unit: "quantity" } },
    { text: "make it nice", rule: null },
  ])("parses the rule $text", async ({ text, rule }) => {
    expect((await api("POST", "/api/ai/rules/parse", { text })).body).toMatchObject({ understood: rule !== null, rule });
  });

  it("refuses a question that is empty or too long", async () => {
    expect((await api("POST", "/api/ai/assistant", { question: " " })).status).toBe(400);
    expect((await api("POST", "/api/ai/assistant", { question: "x".repeat(2001) })).status).toBe(400);
  });
});
