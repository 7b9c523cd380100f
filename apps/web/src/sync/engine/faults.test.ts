// The engine riding out the cloud's faults, played by the stand-in's controls, on a fake clock.
import type { Harness } from "@wendrilo/cloud-double/testing";
import { beforeEach, describe, expect, it } from "vitest";
import { createApiClient } from "../../cloud/client";
import type { ApiError } from "../../cloud/errors";
import type { CloudTokens } from "../../cloud/schemas";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { countRows, syncTillsForFile, writeCategories, writeOutboxRows, type SyncTill, type SyncTillOptions } from "../../testing/sync-till";

const ready = await replicaDoorsReady();
const uids = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => `${prefix}${String(i).padStart(4, "0")}`);

describe.skipIf(!ready)("the sync engine under cloud faults", { timeout: 60_000 }, () => {
  const tills = syncTillsForFile();
  let h: Harness;
  beforeEach(() => {
    h = tills.harness();
  });

  /** A till that has loaded the demo shop, with an empty request log. */
  async function till(options: SyncTillOptions = {}) {
    const opened = await tills.till(options);
    await opened.engine.sync("start");
    await h.call("DELETE", "/__double/requests");
    return opened;
  }

  const pushes = async () =>
    ((await h.call("GET", "/__double/requests")).body.requests as { path: string; body: { events: { eventId: string }[] } }[])
      .filter((r) => r.path === "/api/sync/push");
  const pushSizes = async () => (await pushes()).map((r) => r.body.events.length);
  const fault = (body: Record<string, unknown>) => h.call("POST", "/__double/faults", { body });
  const cloudLog = async (a: SyncTill) =>
    (await h.call("GET", "/api/sync/pull?since=0&limit=1000", { token: await h.tokenFor("01J000000000000000000WATCH") })).body.events.filter(
      (e: { deviceUid: string }) => e.deviceUid === a.deviceUid,
    );

  it("resends a push whose answer was lost after the cloud stored it; the repeat is answered as duplicates", async () => {
    const a = await till();
    await writeCategories(a.db, h.demo.tenantUid, ["C1", "C2"]);
    await fault({ path: "/api/sync/push", dropAfter: true });
    expect(await a.engine.sync("local")).toMatchObject({ ok: false, error: "network" });
    expect(a.engine.getStatus()).toMatchObject({ phase: "error", pending: 2, attempt: 1 });
    a.clock.advance(a.engine.getStatus().nextRetryAt! - a.clock.now);
    await a.engine.whenIdle();
    expect(a.engine.getStatus()).toMatchObject({ phase: "idle", pending: 0, attempt: 0, lastError: null });
    expect(await pushSizes()).toEqual([2, 2]);
    expect((await cloudLog(a)).map((e: { rowUid: string }) => e.rowUid)).toEqual(["C1", "C2"]);
  });

  it("retries a 500 after 500 to 1000 ms, then succeeds", async () => {
    for (const random of [0, 0.999]) {
      const a = await till({ random: () => random });
      await writeCategories(a.db, h.demo.tenantUid, [`C${random}`]);
      await fault({ path: "/api/sync/push", status: 500 });
      expect(await a.engine.sync("local")).toMatchObject({ ok: false, error: "server" });
      const delay = a.engine.getStatus().nextRetryAt! - a.clock.now;
      expect(delay).toBe(random === 0 ? 500 : 1000);
      a.clock.advance(delay - 1);
      expect(await pushSizes()).toEqual([1]);
      a.clock.advance(1);
      await a.engine.whenIdle();
      expect(a.engine.getStatus()).toMatchObject({ phase: "idle", pending: 0, lastTrigger: "retry" });
      await h.call("DELETE", "/__double/requests");
    }
  });

  it.each([
    ["from a fresh start", 0],
    ["after a good batch of 200", 200],
  ])("narrows a batch refused whole %s down to the one event, sets it aside and goes on at full size", async (_, before) => {
    const a = await till();
    if (before > 0) {
      await writeCategories(a.db, h.demo.tenantUid, uids("G", before));
      expect(await a.engine.sync("local")).toMatchObject({ ok: true, pushed: before });
    }
    await h.call("DELETE", "/__double/requests");
    const batch = uids("R", 250);
    await writeCategories(a.db, h.demo.tenantUid, batch);
    await h.call("POST", "/__double/sync/refuse", { body: { eventIds: [`E-${batch[0]}`], message: "stale_price" } });
    expect(await a.engine.sync("local")).toMatchObject({ ok: true, pushed: 249 });
    await a.engine.whenIdle();
    expect(await pushSizes()).toEqual([200, 100, 50, 25, 12, 6, 3, 1, 200, 49]);
    expect(a.engine.getStatus()).toMatchObject({
      pending: 1,
      rejected: [{ eventId: `E-${batch[0]}`, tableName: "categories", action: "insert", rowUid: batch[0], reason: "stale_price" }],
      lastErrorDetail: `categories/insert ${batch[0]} — stale_price`,
    });
    // The set-aside event is not offered again by this engine.
    await h.call("DELETE", "/__double/requests");
    await a.engine.sync("poll");
    await a.engine.whenIdle();
    expect(await pushSizes()).toEqual([]);
  });

  it("pushes a sale queued behind more than a thousand rows that can never be sent", async () => {
    const a = await till();
    await writeOutboxRows(a.db, uids("X", 1001).map((uid) => ({ uid, payload: "not json" })));
    await writeCategories(a.db, h.demo.tenantUid, ["SALE"]);
    expect(await a.engine.sync("local")).toMatchObject({ ok: true, pushed: 1 });
    await a.engine.whenIdle();
    expect(a.engine.getStatus()).toMatchObject({ pending: 1001, lastErrorDetail: "outbox batch could not be serialized" });
    expect(await countRows(a.db, "outbox")).toBe(1001);
  });

  // What is shown: a page or object in place of the answer is the server away; a push answer that does not add up is this app's version.
  it.each([
    ["a gateway's page", { status: 200, text: "<html>Down for maintenance</html>" }, "server"],
    ['{"ok":true}', { status: 200, body: { ok: true } }, "server"],
    ["202 and no body", { status: 202 }, "server"],
    ["{}", { status: 200, body: {} }, "server"],
    ["a latestVersion alone", { status: 200, body: { latestVersion: 1 } }, "contract"],
    ["a count that covers none of the batch", { status: 200, body: { applied: 0, duplicates: [], latestVersion: 1, rejected: [] } }, "contract"],
    ["a count short of the batch", { status: 200, body: { applied: 1, duplicates: [], latestVersion: 1 } }, "contract"],
  ])("keeps every row when a push is answered with %s, and sends them again", async (_, answer, error) => {
    const a = await till();
    await writeCategories(a.db, h.demo.tenantUid, ["C1", "C2"]);
    await fault({ path: "/api/sync/push", ...answer });
    expect(await a.engine.sync("local")).toMatchObject({ ok: false, error });
    expect(await countRows(a.db, "outbox")).toBe(2);
    a.clock.advance(a.engine.getStatus().nextRetryAt! - a.clock.now);
    await a.engine.whenIdle();
    expect(a.engine.getStatus()).toMatchObject({ phase: "idle", pending: 0 });
    expect(await pushSizes()).toEqual([2, 2]);
    expect((await cloudLog(a)).map((e: { rowUid: string }) => e.rowUid)).toEqual(["C1", "C2"]);
  });

  it("lists an event the cloud rejected without a reason as refused, and drops it from the outbox", async () => {
    const a = await till();
    await writeCategories(a.db, h.demo.tenantUid, ["C1", "C2"]);
    const latest = (await a.store.readCursor())!;
    await fault({
      path: "/api/sync/push", status: 200,
      body: { applied: 1, duplicates: [], latestVersion: latest, rejected: [{ eventId: "E-C2" }] },
    });
    expect(await a.engine.sync("local")).toMatchObject({ ok: true, pushed: 1 });
    expect(a.engine.getStatus()).toMatchObject({
      pending: 0,
      rejected: [{ eventId: "E-C2", tableName: "?", action: "?", rowUid: "?", reason: "rejected" }],
    });
  });

  describe("with a session of the request core", () => {
    let tokens: CloudTokens | null;
    let signedOut: ApiError[];

    const mint = async (expiresIn: number) =>
      (
        await h.call("POST", "/__double/tokens", {
          body: { sub: h.demo.owner.uid, ten: h.demo.tenantUid, dev: "01J00000000000000000000SES", expiresIn },
        })
      ).body as CloudTokens;

    /** A loaded till whose session's access token is stale from now on when asked. */
    async function sessionTill(stale: boolean) {
      tokens = await mint(900);
      signedOut = [];
      const client = createApiClient({
        baseUrl: h.cloud.origin,
        getTokens: () => tokens,
        onTokensRefreshed: (fresh) => {
          tokens = fresh;
        },
        onUnauthorized: (error) => {
          signedOut.push(error);
          tokens = null;
        },
      });
      const opened = await till({ token: () => tokens?.accessToken ?? null, refresh: () => client.refreshSession() });
      if (stale) tokens = await mint(-5);
      return opened;
    }

    it("refreshes a stale token once and resends once", async () => {
      const a = await sessionTill(false);
      await writeCategories(a.db, h.demo.tenantUid, ["C1"]);
      await fault({ path: "/api/sync/push", status: 401, body: { message: "invalid_token" } });
      expect(await a.engine.sync("local")).toMatchObject({ ok: true, pushed: 1 });
      const log = (await h.call("GET", "/__double/requests")).body.requests.map((r: { path: string }) => r.path);
      expect(log.filter((p: string) => p === "/api/auth/refresh")).toHaveLength(1);
      expect(await pushSizes()).toEqual([1, 1]);
    });

    it.each([
      ["lost on the network", { drop: true }, "network"],
      ["answered 503", { status: 503, body: { message: "unavailable", detail: "Down for upkeep", detailAr: "صيانة" } }, "server"],
    ])("stays signed in and retries when the refresh is %s", async (_, refreshFault, kind) => {
      const a = await sessionTill(true);
      await writeCategories(a.db, h.demo.tenantUid, ["C1"]);
      await fault({ path: "/api/auth/refresh", ...refreshFault });
      expect(await a.engine.sync("local")).toMatchObject({ ok: false, error: kind });
      expect(signedOut).toEqual([]);
      expect(tokens).not.toBeNull();
      expect(a.engine.getStatus()).toMatchObject({ phase: "error", lastError: kind, nextRetryAt: expect.any(Number) });
      a.clock.advance(a.engine.getStatus().nextRetryAt! - a.clock.now);
      await a.engine.whenIdle();
      expect(a.engine.getStatus()).toMatchObject({ phase: "idle", pending: 0 });
    });

    it("blocks when the refresh is refused, until resumed with a new token", async () => {
      const a = await sessionTill(true);
      await fault({ path: "/api/auth/refresh", status: 401, body: { message: "refresh_expired" } });
      expect(await a.engine.sync("poll")).toMatchObject({ ok: false, error: "auth" });
      expect(a.engine.getStatus()).toMatchObject({ phase: "blocked", lastError: "auth", attempt: 0, nextRetryAt: null });
      expect(signedOut.map((e) => e.code)).toEqual(["refresh_expired"]);
      expect(await a.engine.sync("manual")).toMatchObject({ ok: false, error: "auth" });
      expect(a.clock.pending()).toBe(0);

      tokens = await mint(900);
      a.engine.resume();
      expect(a.engine.getStatus()).toMatchObject({ phase: "idle", lastError: null });
      expect(await a.engine.sync("manual")).toMatchObject({ ok: true });
    });
  });
});
