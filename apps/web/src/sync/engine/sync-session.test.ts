// A session's repair of lost tables, on a real shop database and the stand-in.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { classifyReplicaFailure, type ReplicaFailure } from "../../local-db/failure";
import { readMeta } from "../../local-db/meta";
import { prepareReplica } from "../../local-db/prepare";
import { LEDGER_RUN_KEY } from "../maintenance/maintenance";
import { FakeClock } from "../../testing/fake-clock";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { countRows } from "../../testing/sync-till";
import { REPAIR_EVERY_MS, startSyncSession } from "./sync-session";

const ready = await replicaDoorsReady();
const TILL = "01J000000000000000000REPAIR";

describe.skipIf(!ready)("a sync session", { timeout: 60_000 }, () => {
  let h: Harness;
  const doors = new ReplicaDoors();
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(async () => {
    await h.cloud.close();
    await doors.close();
  });

  it("rebuilds lost tables at most once a minute and loads the shop into them again", async () => {
    const db = await doors.open("shop.sqlite3");
    await prepareReplica(db, { tenantId: h.demo.tenantUid, deviceId: TILL, integrity: "off" });
    const clock = new FakeClock();
    const token = await h.tokenFor(TILL);
    const lines: string[] = [];
    const session = startSyncSession({
      driver: db, tenantId: h.demo.tenantUid, deviceUid: TILL, baseUrl: h.cloud.origin,
      fetch: (input, init) => fetch(input, init), getAccessToken: () => token,
      refresh: () => Promise.reject(new Error("no refresh")), attestationTokens: () => [], onDeviceRevoked: () => {},
      realtime: false, now: clock.read, scheduler: clock.scheduler, isOnline: () => true, log: (line) => lines.push(line),
    });
    await session.engine.whenIdle();
    expect(await countRows(db, "products")).toBe(6);
    // The ledger's maintenance follows a good cycle.
    await vi.waitFor(async () => expect(await readMeta(db, LEDGER_RUN_KEY)).toBe(String(clock.now)), { timeout: 5000 });

    await db.exec(`DROP TABLE "products"`);
    const failure = classifyReplicaFailure(new Error('no such table: "products"')) as ReplicaFailure;
    session.reportReplicaFailure(failure);
    await vi.waitFor(async () => expect(await countRows(db, "products")).toBe(6), { timeout: 10_000 });
    await session.engine.whenIdle();
    expect(session.engine.getStatus()).toMatchObject({ phase: "idle", revision: 2 });

    await db.exec(`DROP TABLE "products"`);
    clock.advance(REPAIR_EVERY_MS - 1);
    session.reportReplicaFailure(failure);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await expect(countRows(db, "products")).rejects.toThrow(/no such table/);
    clock.advance(1);
    session.reportReplicaFailure(failure);
    await vi.waitFor(async () => expect(await countRows(db, "products")).toBe(6), { timeout: 10_000 });
    await session.engine.whenIdle();
    session.stop();
    expect(clock.pending()).toBe(0);
  });
});
