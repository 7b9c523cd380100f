import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { Scheduler } from "./scheduler";
import { connectRealtime, type RealtimeConnection } from "./realtime";

const TILL = "01J00000000000000000000AAA";
const OTHER = "01J00000000000000000000BBB";
const ANOTHER = "01J00000000000000000000CCC";

describe("the realtime notices", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  it("connects only with a token, hears other devices' pushes, and reports a revoked device", async () => {
    expect(connectRealtime({ baseUrl: h.cloud.origin, getToken: () => null, tenantId: "T", deviceUid: TILL,
      onConnectedChange: () => {}, onNotice: () => {}, onDeviceRevoked: () => {}, beforeRetry: async () => {} })).toBeNull();

    const token = await h.tokenFor(TILL);
    const connected: boolean[] = [];
    const onNotice = vi.fn();
    const onDeviceRevoked = vi.fn();
    const loadClient = vi.fn(() => import("socket.io-client"));
    const live = connectRealtime({
      baseUrl: `${h.cloud.origin}/`, getToken: () => token, tenantId: h.demo.tenantUid, deviceUid: TILL,
      onConnectedChange: (c) => connected.push(c), onNotice, onDeviceRevoked, loadClient, beforeRetry: async () => {},
    })!;
    await vi.waitFor(() => expect(connected).toEqual([true]), { timeout: 5000 });
    expect(onNotice).toHaveBeenCalledTimes(1);
    expect(loadClient).toHaveBeenCalledTimes(1);

    const other = await h.tokenFor(OTHER);
    const event = { eventId: "RT1", tableName: "categories", action: "insert", rowUid: "RT1", payload: {} };
    await h.call("POST", "/api/sync/push", { token: other, body: { events: [event] } });
    await vi.waitFor(() => expect(onNotice).toHaveBeenCalledTimes(2), { timeout: 5000 });

    await h.call("POST", "/__double/devices/revoke", { body: { tenantUid: h.demo.tenantUid, deviceUid: TILL } });
    await vi.waitFor(() => expect(onDeviceRevoked).toHaveBeenCalled(), { timeout: 5000 });
    expect(connected.at(-1)).toBe(false);
    live.disconnect();
  });

  it("tries a refused socket again after a cycle, one second doubling to thirty, until the cloud is back", async () => {
    // Each retry waits for the test to let it run; the delays asked for are kept.
    const delays: number[] = [];
    let due: (() => void) | null = null;
    const scheduler: Scheduler = {
      setTimeout: (fn, ms) => {
        delays.push(ms);
        due = fn;
        return delays.length;
      },
      clearTimeout: () => {},
    };
    const runDue = async () => {
      await vi.waitFor(() => expect(due).not.toBeNull(), { timeout: 5000 });
      const fn = due!;
      due = null;
      fn();
    };
    const token = await h.tokenFor(ANOTHER);
    let connected = false;
    const onNotice = vi.fn();
    const beforeRetry = vi.fn(async () => {});
    await h.call("POST", "/__double/outage", { body: { down: true } });
    let live: RealtimeConnection;
    try {
      live = connectRealtime({
        baseUrl: h.cloud.origin, getToken: () => token, tenantId: h.demo.tenantUid, deviceUid: ANOTHER, scheduler,
        random: () => 0.999999, onConnectedChange: (c) => (connected = c), onNotice, onDeviceRevoked: () => {}, beforeRetry,
      })!;
      for (let tries = 0; tries < 6; tries++) await runDue();
      await vi.waitFor(() => expect(delays).toHaveLength(7), { timeout: 5000 });
    } finally {
      await h.call("POST", "/__double/outage", { body: { down: false } });
    }
    expect(delays).toEqual([1000, 2000, 4000, 8000, 16_000, 30_000, 30_000]);
    expect(beforeRetry).toHaveBeenCalledTimes(6);
    expect(connected).toBe(false);
    await runDue();
    await vi.waitFor(() => expect(connected).toBe(true), { timeout: 5000 });
    expect(beforeRetry).toHaveBeenCalledTimes(7);
    expect(onNotice).toHaveBeenCalledTimes(1);

    // Dropped by the cloud, it starts again from one second.
    await h.call("POST", "/__double/outage", { body: { down: true } });
    try {
      await vi.waitFor(() => expect(delays).toHaveLength(8), { timeout: 5000 });
    } finally {
      await h.call("POST", "/__double/outage", { body: { down: false } });
    }
    expect(delays.at(-1)).toBe(1000);
    live.disconnect();
  });
});
