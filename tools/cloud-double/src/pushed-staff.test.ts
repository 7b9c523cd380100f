import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000PSA";

describe("staff records pushed by a till", { timeout: 20_000 }, () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  const tenant = () => h.cloud.double.world.tenants.find((t) => t.uid === h.demo.tenantUid)!;
  const staffRow = (uid: string, payload: Record<string, unknown>, action = "insert") => ({
    eventId: `E-${uid}-${action}-${JSON.stringify(payload).length}`,
    tableName: "staff_users",
    action,
    rowUid: uid,
    payload: { uid, tenant_id: h.demo.tenantUid, is_active: 1, deleted_at: null, ...payload },
  });

  it("a new staff member signs in once a PIN is set, and a deactivated one no longer does", async () => {
    const token = await h.tokenFor(TILL);
    await h.call("POST", "/api/sync/push", { token, body: { events: [staffRow("S-NEW", { name: "Huda", role: "cashier" })] } });
    expect(tenant().staff.find((s) => s.uid === "S-NEW")).toMatchObject({ name: "Huda", role: "cashier", isActive: true });
    const login = () => h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: "S-NEW", pin: "5791" } });
    expect((await login()).status).toBe(401);
    expect((await h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: "S-NEW", method: "pin", secret: "5791" } })).status).toBe(200);
    expect((await login()).body).toMatchObject({ staffUid: "S-NEW", staffName: "Huda", role: "cashier" });

    await h.call("POST", "/api/sync/push", { token, body: { events: [staffRow("S-NEW", { name: "Huda", role: "cashier", is_active: 0 }, "update")] } });
    expect((await login()).status).toBe(401);
  });

  it.each([
    ["the owner's role", { name: "Mallory", role: "owner" }],
    ["no name", { name: "  ", role: "cashier" }],
    ["a huge name", { name: "x".repeat(10_000), role: "cashier" }],
    ["another shop", { name: "Eve", role: "cashier", tenant_id: "other-shop" }],
  ])("a row with %s makes no staff member", async (_, payload) => {
    const token = await h.tokenFor(TILL);
    const before = tenant().staff.length;
    await h.call("POST", "/api/sync/push", { token, body: { events: [staffRow(`S-BAD-${before}`, payload)] } });
    expect(tenant().staff.length).toBe(before);
  });

  it("a pushed row never changes the owner", async () => {
    const token = await h.tokenFor(TILL);
    const owner = tenant().staff.find((s) => s.role === "owner")!;
    await h.call("POST", "/api/sync/push", { token, body: { events: [staffRow(owner.uid, { name: "Taken", role: "cashier" }, "update")] } });
    expect(tenant().staff.find((s) => s.uid === owner.uid)).toMatchObject({ role: "owner", name: owner.name });
  });
});
