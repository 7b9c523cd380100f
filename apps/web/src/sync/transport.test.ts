// The transport against the cloud stand-in over real HTTP on 127.0.0.1.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { FetchLike } from "../cloud/core";
import { SyncAuthError, SyncContractError, SyncNetworkError, SyncRejectedError, SyncServerError } from "./errors";
import { createSyncTransport, type HubRoute, type SyncTransportOptions } from "./transport";

const TILL_A = "01J00000000000000000000AAA";
const TILL_B = "01J00000000000000000000BBB";

const unreachable: FetchLike = () => Promise.reject(new TypeError("fetch failed"));

describe("the sync transport", () => {
  let h: Harness;
  let tokenA: string;
  let tokenB: string;
  beforeAll(async () => {
    h = await startHarness();
    tokenA = await h.tokenFor(TILL_A);
    tokenB = await h.tokenFor(TILL_B);
  });
  afterAll(() => h.cloud.close());
  beforeEach(async () => {
    await h.call("DELETE", "/__double/requests");
    await h.call("DELETE", "/__double/faults");
  });

  const transport = (overrides: Partial<SyncTransportOptions> = {}) =>
    createSyncTransport({
      baseUrl: `${h.cloud.origin}//`,
      deviceUid: TILL_A,
      getAccessToken: () => tokenA,
      refresh: () => Promise.reject(new Error("no refresh expected")),
      fetch: (input, init) => fetch(input, init),
      ...overrides,
    });
  const requests = async () => (await h.call("GET", "/__double/requests")).body.requests as any[];
  const fault = (fault: Record<string, unknown>) => h.call("POST", "/__double/faults", { body: fault });

  it("pushes one device's events for another device to pull", async () => {
    const b = transport({ deviceUid: TILL_B, getAccessToken: () => tokenB });
    const since = (await b.pull(0, 1)).latestVersion;
    const payload = { uid: "C1", name_ar: "حلويات", sort_order: 4, created_at: "2025-01-01T00:00:00Z" };
    const pushed = await transport().push({
      events: [{ eventId: "EV1", tableName: "categories", action: "insert", rowUid: "C1", payload }],
    });
    expect(pushed).toEqual({ applied: 1, duplicates: [], latestVersion: since + 1, rejected: [] });

    const pulled = await b.pull(since, 500);
    expect(pulled).toMatchObject({ latestVersion: since + 1, hasMore: false, resyncRequired: false });
    expect(pulled.events).toEqual([
      expect.objectContaining({ eventId: "EV1", version: since + 1, deviceUid: TILL_A, action: "insert", rowUid: "C1", payload }),
    ]);

    const [push, pull] = await requests().then((all) => all.filter((r) => r.path.startsWith("/api/sync/")).slice(-2));
    expect(push.headers).toMatchObject({ accept: "application/json", "content-type": "application/json", "x-device-id": TILL_A, authorization: `Bearer ${tokenA}` });
    expect(pull.path).toBe(`/api/sync/pull?since=${since}&limit=500`);
    expect(pull.headers["content-type"]).toBeUndefined();
    expect(pull.headers["x-installation-id"]).toBeUndefined();
  });

  it("reads the snapshot manifest and a page of it", async () => {
    const manifest = await transport().manifest();
    const products = manifest.tables.find((t) => t.table === "products")!;
    expect(products.rows).toBeGreaterThan(1);
    const first = await transport().snapshotPage({ table: "products", limit: 1, asOf: manifest.version, after: null });
    expect(first).toMatchObject({ version: manifest.version, table: "products", hasMore: true });
    expect(first.rows).toHaveLength(1);
    const second = await transport().snapshotPage({ table: "products", limit: 1, asOf: manifest.version, after: first.nextAfter });
    expect(String(second.rows[0]!.uid) > String(first.rows[0]!.uid)).toBe(true);
    const paths = (await requests()).map((r) => r.path);
    expect(paths).toEqual([
      "/api/sync/snapshot",
      `/api/sync/snapshot?table=products&limit=1&asOf=${manifest.version}`,
      `/api/sync/snapshot?table=products&limit=1&asOf=${manifest.version}&after=${encodeURIComponent(first.nextAfter!)}`,
    ]);
  });

  it("renews a stale access token once and sends the request again", async () => {
    const refresh = vi.fn(async () => ({ accessToken: tokenA }));
    await transport({ getAccessToken: () => "stale", refresh }).pull(0, 1);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect((await requests()).map((r) => [r.headers.authorization, r.status])).toEqual([
      ["Bearer stale", 401],
      [`Bearer ${tokenA}`, 200],
    ]);
  });

  it.each([
    ["a refresh that fails", () => Promise.reject(new Error("refresh refused")), "refresh_failed", 1],
    ["a renewed token that is refused again", async () => ({ accessToken: "still stale" }), "invalid_token", 2],
  ])("stops at %s with an auth error", async (_, refresh, code, sent) => {
    const refreshing = vi.fn(refresh);
    const failure = transport({ getAccessToken: () => "stale", refresh: refreshing }).pull(0, 1);
    await expect(failure).rejects.toThrow(SyncAuthError);
    await expect(failure).rejects.toMatchObject({ status: 401, message: code });
    expect(refreshing).toHaveBeenCalledTimes(1);
    expect(await requests()).toHaveLength(sent);
  });

  it("does not refresh for a 401 of another code", async () => {
    const refresh = vi.fn(async () => ({ accessToken: tokenA }));
    await fault({ path: "/api/sync/pull", status: 401, body: { message: "device_revoked" } });
    await expect(transport({ refresh }).pull(0, 1)).rejects.toMatchObject({ name: "SyncAuthError", message: "device_revoked" });
    expect(refresh).not.toHaveBeenCalled();
  });

  it("raises a whole-batch refusal with the events it names", async () => {
    const rejection = { eventId: "EV9", tableName: "table_orders", action: "update", rowUid: "T1", reason: "stale copy" };
    await fault({ path: "/api/sync/push", status: 409, body: { message: "batch_refused", rejections: [rejection] } });
    const failure = transport().push({ events: [] });
    await expect(failure).rejects.toThrow(SyncRejectedError);
    await expect(failure).rejects.toMatchObject({ status: 409, code: "batch_refused", rejections: [rejection] });
  });

  it("refuses a 2xx answer that breaks its shape, naming the path", async () => {
    await fault({ path: "/api/sync/pull", status: 200, body: { events: [{ eventId: "E", version: 1, tableName: "x", action: "merge", rowUid: "r" }], latestVersion: 1 } });
    const failure = transport().pull(3, 2);
    await expect(failure).rejects.toThrow(SyncContractError);
    await expect(failure).rejects.toThrow("/api/sync/pull?since=3&limit=2: unknown action `merge`");
  });

  describe("when the cloud cannot be reached", () => {
    const hubOver = (fetchFn: FetchLike): (() => Promise<HubRoute>) => async () => ({ origin: h.cloud.origin, fetch: fetchFn });

    it("sends the same request through the paired hub and reads its answer like the cloud's", async () => {
      const throughHub = vi.fn<FetchLike>((input, init) => fetch(input, init));
      const answer = await transport({ fetch: unreachable, hub: hubOver(throughHub) }).push({ events: [] });
      expect(answer.applied).toBe(0);
      expect(throughHub).toHaveBeenCalledWith(`${h.cloud.origin}/api/sync/push`, {
        method: "POST",
        headers: { Accept: "application/json", "X-Device-Id": TILL_A, "Content-Type": "application/json", Authorization: `Bearer ${tokenA}` },
        body: '{"events":[]}',
      });
    });

    it("maps the hub's own refusal to a server error with both texts", async () => {
      const refusing: FetchLike = async () =>
        new Response(JSON.stringify({ message: "lan_hub_cloud_unreachable", detail: "No cloud", detailAr: "لا سحابة" }), { status: 503 });
      const failure = transport({ fetch: unreachable, hub: hubOver(refusing) }).pull(0, 1);
      await expect(failure).rejects.toThrow(SyncServerError);
      await expect(failure).rejects.toMatchObject({ reason: { en: "No cloud", ar: "لا سحابة" }, message: expect.stringMatching(/: No cloud$/) });
    });

    it.each([
      ["there is no hub provider", {}],
      ["no hub is paired", { hub: async () => null }],
      ["the hub provider fails", { hub: () => Promise.reject(new Error("bridge gone")) }],
      ["the hub is unreachable too", { hub: hubOver(() => Promise.reject(new TypeError("hub down"))) }],
    ])("raises a network error when %s", async (_, options) => {
      const failure = transport({ fetch: unreachable, ...options }).pull(0, 1);
      await expect(failure).rejects.toThrow(SyncNetworkError);
      await expect(failure).rejects.toThrow("sync request could not reach the server");
    });

    it("does not go to the hub for an aborted request", async () => {
      const hub = vi.fn(hubOver(fetch));
      const abort = new AbortController();
      abort.abort();
      await expect(transport({ hub }).pull(0, 1, abort.signal)).rejects.toThrow(SyncNetworkError);
      expect(hub).not.toHaveBeenCalled();
    });

    it("falls back when the stand-in drops the connection", async () => {
      await h.call("POST", "/__double/outage", { body: { down: true } });
      try {
        const hub = vi.fn(async (): Promise<HubRoute> => ({
          origin: "https://hub.local:7431",
          fetch: async () => new Response(JSON.stringify({ events: [], latestVersion: 0 }), { status: 200 }),
        }));
        expect(await transport({ hub }).pull(0, 1)).toMatchObject({ events: [], latestVersion: 0 });
        expect(hub).toHaveBeenCalledTimes(1);
      } finally {
        await h.call("POST", "/__double/outage", { body: { down: false } });
      }
    });
  });
  describe("a paired till lets its hub see the cloud accept its token", () => {
    // Which way each pull went: "hub" when the hub carried it, "cloud" when the cloud answered it.
    function paired(options: { hubAnswers?: () => Promise<Response> } = {}) {
      const ways: string[] = [];
      let token = tokenA;
      let pairing = "P1";
      const hubFetch = vi.fn<FetchLike>(async (input, init) => {
        ways.push("hub");
        return options.hubAnswers ? options.hubAnswers() : fetch(input, init);
      });
      const till = transport({
        getAccessToken: () => token,
        fetch: async (input, init) => {
          const response = await fetch(input, init);
          if (input.includes("/api/sync/pull")) ways.push("cloud");
          return response;
        },
        hub: async () => ({ origin: h.cloud.origin, fetch: hubFetch, pairing }),
      });
      return {
        till,
        ways,
        hubFetch,
        setToken: (next: string) => (token = next),
        setPairing: (next: string) => (pairing = next),
      };
    }

    it("sends the first pull, the first after a new token and the first after a new pairing through the hub", async () => {
      const t = paired();
      await t.till.pull(0, 1);
      await t.till.pull(0, 1);
      t.setToken(tokenB);
      await t.till.pull(0, 1);
      await t.till.pull(0, 1);
      t.setPairing("P2");
      await t.till.pull(0, 1);
      await t.till.push({ events: [] });
      expect(t.ways).toEqual(["hub", "cloud", "hub", "cloud", "hub"]);
      expect(t.hubFetch.mock.calls[0]![1]).toMatchObject({ method: "GET", headers: { Authorization: `Bearer ${tokenA}` } });
    });

    it("renews a stale token on the way through the hub, so that the hub sees the new one", async () => {
      const stale = await h.tokenFor(TILL_A, { expiresIn: 0 });
      const t = paired();
      const till = createSyncTransport({
        baseUrl: h.cloud.origin,
        deviceUid: TILL_A,
        getAccessToken: () => stale,
        refresh: async () => ({ accessToken: tokenA }),
        fetch: () => Promise.reject(new Error("the cloud is not asked")),
        hub: async () => ({ origin: h.cloud.origin, fetch: t.hubFetch, pairing: "P1" }),
      });
      expect(await till.pull(0, 1)).toMatchObject({ events: expect.any(Array) });
      expect(t.hubFetch.mock.calls.map(([, init]) => (init.headers as Record<string, string>).Authorization)).toEqual([`Bearer ${stale}`, `Bearer ${tokenA}`]);
    });

    it.each([
      ["refuses", async () => new Response(JSON.stringify({ message: "lan_hub_token_unproven" }), { status: 503 })],
      ["cannot be reached", () => Promise.reject(new TypeError("hub down"))],
    ])("sends the pull to the cloud when the hub %s, and does not try the same token again", async (_, hubAnswers) => {
      const t = paired({ hubAnswers });
      expect(await t.till.pull(0, 1)).toMatchObject({ events: expect.any(Array) });
      await t.till.pull(0, 1);
      expect(t.ways).toEqual(["hub", "cloud", "cloud"]);
    });

    it.each([
      // A push finds the cloud back: the pull after it goes through the hub.
      ["after a push found the cloud back", true, ["hub", "hub", "hub", "cloud"]],
      // The pull itself finds the cloud back: it goes through the hub at once, not at the next cycle.
      ["when the pull itself finds the cloud back", false, ["hub", "hub", "cloud", "hub", "cloud"]],
    ])("sends a pull through the hub %s", async (_, pushFirst, ways) => {
      // The hub answers from its own buffer, as it does while the cloud is out.
      const t = paired({ hubAnswers: async () => new Response(JSON.stringify({ events: [], latestVersion: 0 }), { status: 200 }) });
      await t.till.pull(0, 1);
      await h.call("POST", "/__double/outage", { body: { down: true } });
      try {
        await t.till.pull(0, 1);
      } finally {
        await h.call("POST", "/__double/outage", { body: { down: false } });
      }
      if (pushFirst) await t.till.push({ events: [] });
      await t.till.pull(0, 1);
      await t.till.pull(0, 1);
      // The outage's pull failed at the cloud and went on to the hub.
      expect(t.ways).toEqual(ways);
    });
  });
});
