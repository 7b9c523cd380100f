// The engine against the cloud stand-in, on real shop databases through the doors.
import type { Harness } from "@wendrilo/cloud-double/testing";
import { beforeEach, describe, expect, it } from "vitest";
import { readMeta } from "../../local-db/meta";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { countRows, syncTillsForFile, writeCategories } from "../../testing/sync-till";
import { SNAPSHOT_PROGRESS_KEY } from "./sync-store";
import type { SyncStatus } from "./status";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("the sync engine", { timeout: 60_000 }, () => {
  const tills = syncTillsForFile();
  let h: Harness;
  beforeEach(() => {
    h = tills.harness();
  });
  const till = tills.till;

  const requests = async (prefix: string): Promise<string[]> =>
    ((await h.call("GET", "/__double/requests")).body.requests as { path: string }[])
      .map((r) => r.path)
      .filter((p) => p.startsWith(prefix));

  it("fills an empty database from the snapshot, then pushes its own changes and pulls the others'", async () => {
    const a = await till();
    const phases: SyncStatus["phase"][] = [];
    a.engine.subscribe((s) => phases.push(s.phase));
    expect(await a.engine.sync("start")).toEqual({ ok: true, pushed: 0, pulled: 0, bootstrapped: true, error: null });
    expect(await countRows(a.db, "products")).toBe(6);
    expect(await a.store.readCursor()).toBe((await h.call("GET", "/api/sync/snapshot", { token: await h.tokenFor(a.deviceUid) })).body.version);
    expect(await readMeta(a.db, SNAPSHOT_PROGRESS_KEY)).toBeNull();
    expect(a.engine.getStatus()).toMatchObject({ phase: "idle", bootstrapped: true, revision: 1, lastTrigger: "start", snapshotPending: false, lastSyncedAt: a.clock.now });
    expect(phases[0]).toBe("syncing");

    const b = await till();
    await b.engine.sync("start");
    await writeCategories(a.db, h.demo.tenantUid, ["C1", "C2"]);
    expect(await a.engine.sync("local")).toMatchObject({ ok: true, pushed: 2, pulled: 0 });
    expect(a.engine.getStatus().pending).toBe(0);
    expect(await b.engine.sync("realtime")).toMatchObject({ ok: true, pushed: 0, pulled: 2 });
    expect(await countRows(b.db, "categories")).toBe(5);
    expect(b.engine.getStatus().revision).toBe(2);
    expect(await b.engine.sync("poll")).toMatchObject({ pulled: 0 });
    expect(b.engine.getStatus().revision).toBe(2);
  });

  it("runs one cycle at a time and follows a call made during it with one more cycle", async () => {
    const a = await till();
    const first = a.engine.sync("start");
    expect(a.engine.sync("manual")).toBe(first);
    expect(a.engine.sync("local")).toBe(first);
    await first;
    await a.engine.whenIdle();
    expect(a.engine.getStatus().lastTrigger).toBe("continue");
    expect((await requests("/api/sync/snapshot")).filter((p) => p === "/api/sync/snapshot")).toHaveLength(1);
  });

  it("stays put while offline and counts what waits", async () => {
    let online = false;
    const a = await till({ isOnline: () => online });
    await writeCategories(a.db, h.demo.tenantUid, ["C1"]);
    expect(await a.engine.sync("start")).toMatchObject({ ok: false, error: "network" });
    expect(a.engine.getStatus()).toMatchObject({ phase: "offline", online: false, pending: 1, nextRetryAt: null });
    expect(await requests("/api/sync")).toEqual([]);
    online = true;
    expect(await a.engine.sync("online")).toMatchObject({ ok: true, pushed: 1 });
  });

  it("resumes a snapshot broken in its third table at that table's last page", async () => {
    // Tables in manifest order: branches (1 row), categories (3), product_units (6); pages of 2 rows.
    await h.call("POST", "/__double/faults", { body: { path: "/api/sync/snapshot", status: 503, skip: 5 } });
    const a = await till({ snapshotPageSize: 2 });
    expect(await a.engine.sync("start")).toMatchObject({ ok: false, error: "server" });
    const stored = JSON.parse((await readMeta(a.db, SNAPSHOT_PROGRESS_KEY))!);
    expect(stored).toMatchObject({ tableIndex: 2, after: expect.any(String) });
    expect(stored.tables.slice(0, 3)).toEqual(["branches", "categories", "product_units"]);
    expect(a.engine.getStatus()).toMatchObject({ phase: "error", lastError: "server", attempt: 1, snapshotPending: false });

    await h.call("DELETE", "/__double/requests");
    a.clock.advance(a.engine.getStatus().nextRetryAt! - a.clock.now);
    await a.engine.whenIdle();
    const resumed = await requests("/api/sync/snapshot");
    expect(resumed[0]).toBe(`/api/sync/snapshot?table=product_units&limit=2&asOf=${stored.version}&after=${stored.after}`);
    expect(a.engine.getStatus()).toMatchObject({ phase: "idle", bootstrapped: true, lastTrigger: "retry" });
    expect(await countRows(a.db, "product_units")).toBe(6);
    expect(await readMeta(a.db, SNAPSHOT_PROGRESS_KEY)).toBeNull();
  });

  it.each([
    [429, "server", true],
    [503, "server", true],
    [410, "rejected", false],
  ])("after a snapshot page answered %s (%s) keeps its place: %s", async (status, kind, kept) => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/sync/snapshot", status, skip: 2 } });
    const a = await till();
    expect(await a.engine.sync("start")).toMatchObject({ ok: false, error: kind });
    expect((await readMeta(a.db, SNAPSHOT_PROGRESS_KEY)) !== null).toBe(kept);
    await h.call("DELETE", "/__double/requests");
    await a.engine.sync("manual");
    const asked = await requests("/api/sync/snapshot");
    expect(asked[0] === "/api/sync/snapshot").toBe(!kept);
    expect(await countRows(a.db, "products")).toBe(6);
  });

  it("loads the snapshot again when the cloud asks for a resync, and gives up on a second request in the cycle", async () => {
    const a = await till();
    await a.engine.sync("start");
    await a.db.run(`DELETE FROM "products"`);
    await h.call("POST", "/__double/sync/resync", { body: { tenantUid: h.demo.tenantUid } });
    expect(await a.engine.sync("poll")).toMatchObject({ ok: true, bootstrapped: true });
    expect(await countRows(a.db, "products")).toBe(6);
    expect(a.engine.getStatus().revision).toBe(2);

    await h.call("POST", "/__double/sync/resync", { body: { tenantUid: h.demo.tenantUid, times: 2 } });
    expect(await a.engine.sync("poll")).toMatchObject({ ok: false, error: "server" });
    expect(a.engine.getStatus()).toMatchObject({
      lastError: "server",
      lastErrorDetail: "sync request failed with 200 (resync_requested_repeatedly)",
      revision: 3,
    });
  });

  it("moves the cursor on a pull page without events but with a later version", async () => {
    const a = await till();
    await a.engine.sync("start");
    const cursor = (await a.store.readCursor())!;
    await h.call("POST", "/__double/faults", {
      body: { path: "/api/sync/pull", status: 200, body: { events: [], latestVersion: cursor + 7, hasMore: false, resyncRequired: false } },
    });
    await a.engine.sync("poll");
    expect(await a.store.readCursor()).toBe(cursor + 7);
  });

  it("applies what it can of a pulled page, names the last failure and still moves the cursor", async () => {
    const a = await till();
    await a.engine.sync("start");
    const cursor = (await a.store.readCursor())!;
    const event = (id: string, version: number, payload: Record<string, unknown>) => ({
      eventId: id, version, deviceUid: "OTHER", tableName: "categories", action: "insert", rowUid: id, payload, createdAt: "",
    });
    const good = { name_ar: "جيد", created_at: "2025-01-01T00:00:00Z", updated_at: "2025-01-01T00:00:00Z" };
    await h.call("POST", "/__double/faults", {
      body: {
        path: "/api/sync/pull", status: 200,
        body: { events: [event("G1", cursor + 1, good), event("B1", cursor + 2, { name_ar: null })], latestVersion: cursor + 2, hasMore: false },
      },
    });
    expect(await a.engine.sync("poll")).toMatchObject({ ok: true, pulled: 2 });
    expect(a.engine.getStatus().lastErrorDetail).toMatch(/^categories\/B1: .*NOT NULL/);
    expect(await a.store.readCursor()).toBe(cursor + 2);
  });

  it("lists the key clashes and the kept updates the applier leaves, until a clash is dismissed", async () => {
    const a = await till();
    await a.engine.sync("start");
    await a.db.run(
      `INSERT INTO "products" ("uid", "tenant_id", "name_ar", "barcode", "created_at", "updated_at") VALUES ('LOCAL', ?, 'محلي', '999', ?, ?)`,
      [h.demo.tenantUid, "2025-01-01T00:00:00Z", "2025-01-01T00:00:00Z"],
    );
    const other = await h.tokenFor("01J0000000000000000000OTHR");
    const at = "2025-02-01T00:00:00Z";
    await h.call("POST", "/api/sync/push", {
      token: other,
      body: {
        events: [
          { eventId: "P1", tableName: "products", action: "insert", rowUid: "PULLED", payload: { tenant_id: h.demo.tenantUid, name_ar: "مسحوب", barcode: "999", created_at: at, updated_at: at } },
          { eventId: "U1", tableName: "products", action: "update", rowUid: "NOT-HERE", payload: { cost_price: 5, updated_at: at } },
        ],
      },
    });
    await a.engine.sync("realtime");
    const status = a.engine.getStatus();
    expect(status.clashes).toEqual([expect.objectContaining({ table: "products", column: "barcode", value: "999", keptUid: "PULLED", yieldedUid: "LOCAL" })]);
    expect(status.unheldUpdates).toEqual([{ tableName: "products", rowUid: "NOT-HERE", keptAt: expect.any(String) }]);
    await a.engine.dismissClash(status.clashes[0]!.id);
    expect(a.engine.getStatus().clashes).toEqual([]);
    await a.engine.sync("poll");
    expect(a.engine.getStatus().clashes).toEqual([]);
  });

  it("loads only the rows of a snapshot page that carry their own uid", async () => {
    const at = "2025-01-01T00:00:00Z";
    const good = { uid: "GOOD", tenant_id: h.demo.tenantUid, name_ar: "صنف", created_at: at, updated_at: at };
    // The manifest, the branches page, then the categories page: this one.
    await h.call("POST", "/__double/faults", {
      body: {
        path: "/api/sync/snapshot", skip: 2, status: 200,
        body: { version: 1, table: "categories", rows: [{ uid: "" }, { name_ar: "بلا معرف" }, { uid: 5 }, [1, 2], "x", good], hasMore: false, nextAfter: null },
      },
    });
    const a = await till();
    expect(await a.engine.sync("start")).toMatchObject({ ok: true, bootstrapped: true });
    expect(await a.db.all(`SELECT "uid" FROM "categories"`)).toEqual([{ uid: "GOOD" }]);
  });
});
