import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { connectRealtime } from "./realtime";

const TILL = "01J00000000000000000000AAA";
const OTHER = "01J00000000000000000000BBB";

describe("the realtime notices", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  it("connects only with a token, hears other devices' pushes, and reports a revoked device", async () => {
    expect(connectRealtime({ baseUrl: h.cloud.origin, getToken: () => null, tenantId: "T", deviceUid: TILL,
      onConnectedChange: () => {}, onNotice: () => {}, onDeviceRevoked: () => {} })).toBeNull();

    const token = await h.tokenFor(TILL);
    const connected: boolean[] = [];
    const onNotice = vi.fn();
    const onDeviceRevoked = vi.fn();
    const loadClient = vi.fn(() => import("socket.io-client"));
    const live = connectRealtime({
      baseUrl: `${h.cloud.origin}/`, getToken: () => token, tenantId: h.demo.tenantUid, deviceUid: TILL,
      onConnectedChange: (c) => connected.push(c), onNotice, onDeviceRevoked, loadClient,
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
});
