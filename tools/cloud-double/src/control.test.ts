import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startCloudDouble } from "./server.js";
import { startHarness, type Harness } from "./test-client.js";

describe("the control API", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  it("seeds the grocery in Egypt, with Egypt's areas", async () => {
    const demo = (await h.call("POST", "/__double/reset", { body: { seed: "egypt" } })).body.demo;
    const token = (await h.call("POST", "/__double/tokens", { body: { sub: demo.owner.uid, ten: demo.tenantUid } })).body.accessToken as string;
    expect((await h.call("GET", "/api/eta/devices", { token })).body).toEqual({ devices: [] });
    expect((await h.call("GET", "/api/zatca/egs-units", { token })).body.message).toBe("zatca_not_applicable");
    await h.reset();
  });

  it("honours a scripted refusal for exactly the next request to its path", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/status", status: 503, body: { message: "maintenance" } } });
    expect(await h.call("GET", "/api/status")).toEqual({ status: 503, body: { message: "maintenance" } });
    expect(await h.call("GET", "/api/status")).toEqual({ status: 200, body: { incidents: [] } });
  });

  it("answers a scripted non-JSON body as text", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/status", status: 200, text: "<html>proxy</html>" } });
    expect(await h.call("GET", "/api/status")).toEqual({ status: 200, body: "<html>proxy</html>" });
  });

  it("drops the connection when asked to, and while the cloud is out", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/status", drop: true } });
    await expect(fetch(`${h.cloud.origin}/api/status`)).rejects.toThrow();
    await h.call("POST", "/__double/outage", { body: { down: true } });
    await expect(fetch(`${h.cloud.origin}/api/auth/methods`)).rejects.toThrow();
    await h.call("POST", "/__double/outage", { body: { down: false } });
    expect((await h.call("GET", "/api/status")).status).toBe(200);
  });

  it("resets the connection when asked to, before or after the route did its work", async () => {
    const cause = (path: string) => fetch(`${h.cloud.origin}${path}`).then(() => null, (error: Error) => (error.cause as { code?: string }).code);
    await h.call("POST", "/__double/faults", { body: { path: "/api/status", reset: true } });
    expect(await cause("/api/status")).toBe("ECONNRESET");
    await h.call("POST", "/__double/faults", { body: { path: "/api/status", reset: true, dropAfter: true } });
    expect(await cause("/api/status")).toBe("ECONNRESET");
    const logged = (await h.call("GET", "/__double/requests")).body.requests.map((r: { status: number | null }) => r.status);
    expect(logged.slice(-2)).toEqual([null, 200]);
  });

  it.each([
    ["everyone", { hub: false, till: false }],
    ["hub", { hub: false, till: true }],
    ["tills", { hub: true, till: false }],
  ])("goes down for %s, and the others still reach it", async (who, reached) => {
    const reaches = (agent: string) =>
      fetch(`${h.cloud.origin}/api/status`, { headers: { "user-agent": agent } }).then(
        (response) => response.status === 200,
        () => false,
      );
    await h.call("POST", "/__double/outage", { body: who === "everyone" ? { down: true } : { down: true, for: who } });
    try {
      expect({ hub: await reaches("wendrilo-lan-hub"), till: await reaches("Mozilla/5.0 AppleWebKit") }).toEqual(reached);
    } finally {
      await h.call("POST", "/__double/outage", { body: { down: false } });
    }
    expect(await reaches("wendrilo-lan-hub")).toBe(true);
  });

  it("refuses an outage for someone it does not know", async () => {
    expect((await h.call("POST", "/__double/outage", { body: { down: true, for: "cashiers" } })).status).toBe(400);
    expect((await h.call("GET", "/api/status")).status).toBe(200);
  });

  it("issues access tokens of the life it is given until reset", async () => {
    await h.call("PUT", "/__double/token-life", { body: { seconds: 5 } });
    expect(h.cloud.double.issueTokens({ sub: "S", rol: "owner" }).expiresIn).toBe(5);
    await h.call("POST", "/__double/reset", { body: {} });
    expect(h.cloud.double.issueTokens({ sub: "S", rol: "owner" }).expiresIn).toBe(900);
    expect((await h.call("PUT", "/__double/token-life", { body: { seconds: 0 } })).status).toBe(400);
  });

  it("logs the requests it was sent, with their headers and bodies", async () => {
    await h.call("DELETE", "/__double/requests");
    await h.call("POST", "/api/auth/logout", { body: { refreshToken: "x" }, headers: { "x-installation-id": "ID" } });
    const { body } = await h.call("GET", "/__double/requests");
    expect(body.requests).toEqual([
      expect.objectContaining({ method: "POST", path: "/api/auth/logout", body: { refreshToken: "x" }, status: 200, headers: expect.objectContaining({ "x-installation-id": "ID" }) }),
    ]);
  });

  it("answers paths the cloud does not have with 404, and a known path's other method with 405", async () => {
    expect(await h.call("GET", "/api/orders/outbox")).toEqual({ status: 404, body: { message: "not_found" } });
    expect(await h.call("PUT", "/api/orders/inbox")).toEqual({ status: 405, body: { message: "method_not_allowed" } });
  });

  it.each(["0.0.0.0", "::", "192.168.1.10", "localhost", "127.0.0.2"])("refuses to bind %s", async (host) => {
    await expect(startCloudDouble({ host })).rejects.toThrow(/binds 127\.0\.0\.1 only/);
  });

  it("keeps a saved world between runs and does not seed it twice", async () => {
    const stateFile = join(mkdtempSync(join(tmpdir(), "cloud-double-test-")), "state.json");
    const first = await startCloudDouble({ seed: "demo", stateFile });
    const token = first.double.accessToken({ sub: first.demo!.owner.uid, ten: first.demo!.tenantUid, dev: "T", rol: "owner" });
    const push = await fetch(`${first.origin}/api/sync/push`, {
      method: "POST",
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body: JSON.stringify({ events: [{ eventId: "KEEP", tableName: "categories", action: "insert", rowUid: "K", payload: {} }] }),
    });
    expect(push.status).toBe(200);
    await first.close();

    const second = await startCloudDouble({ seed: "demo", stateFile });
    expect(second.demo).toBeNull();
    expect(second.double.world.tenants).toHaveLength(1);
    expect(second.double.world.tenants[0]!.log.at(-1)?.eventId).toBe("KEEP");
    await second.close();
  });
});
