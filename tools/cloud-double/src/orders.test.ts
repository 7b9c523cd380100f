import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

describe("the orders sold route", () => {
  let h: Harness;
  let token: string;
  beforeAll(async () => {
    h = await startHarness();
    token = await h.tokenFor("TILL");
  });
  afterAll(() => h.cloud.close());
  beforeEach(async () => {
    await h.call("POST", "/__double/orders", {
      body: { tenantUid: h.demo.tenantUid, orders: [{ uid: "o-1" }, { uid: "o-gone", status: "cancelled" }] },
    });
  });
  const sold = (order: string, body: unknown, auth = true) =>
    h.call("POST", `/api/orders/${order}/sold`, { body, ...(auth ? { token } : {}) });

  it.each([
    { label: "links a pending order once", order: "o-1", body: { invoiceUid: "inv-1" }, status: 200, message: undefined },
    { label: "refuses without a token", order: "o-1", body: { invoiceUid: "inv-1" }, auth: false, status: 401, message: "missing_token" },
    { label: "refuses a body without an invoice", order: "o-1", body: { invoiceUid: 7 }, status: 400, message: "invalid_body" },
    { label: "refuses an unknown order", order: "o-9", body: { invoiceUid: "inv-1" }, status: 404, message: "order_not_found" },
    { label: "refuses an order past selling", order: "o-gone", body: { invoiceUid: "inv-1" }, status: 409, message: "transition_not_allowed" },
    { label: "refuses an encoded slash as an unknown order, not another route", order: "o-1%2Fsold", body: { invoiceUid: "i" }, status: 404, message: "order_not_found" },
  ])("$label", async ({ order, body, auth, status, message }) => {
    const answer = await sold(order, body, auth);
    expect(answer.status).toBe(status);
    if (message) expect(answer.body.message).toBe(message);
  });

  it("answers the same invoice again and refuses another one", async () => {
    expect((await sold("o-1", { invoiceUid: "inv-1" })).status).toBe(200);
    expect(await sold("o-1", { invoiceUid: "inv-1" })).toMatchObject({ status: 200, body: { invoiceUid: "inv-1", status: "completed" } });
    expect(await sold("o-1", { invoiceUid: "inv-2" })).toMatchObject({ status: 409, body: { message: "invoice_already_linked" } });
  });
});
