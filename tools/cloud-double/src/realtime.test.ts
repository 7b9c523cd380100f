import { io as connect, type Socket } from "socket.io-client";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CHANGED_EVENT } from "./realtime.js";
import { startHarness, type Harness } from "./test-client.js";

const TILL_A = "01J00000000000000000000AAA";
const TILL_B = "01J00000000000000000000BBB";

describe("the realtime channel", () => {
  let h: Harness;
  const sockets: Socket[] = [];
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(async () => {
    for (const socket of sockets) socket.close();
    await h.cloud.close();
  });

  function open(token: string, deviceUid: string): Socket {
    const socket = connect(h.cloud.origin, {
      path: "/ws",
      transports: ["websocket"],
      reconnection: false,
      auth: { token, tenantId: h.demo.tenantUid, deviceUid },
    });
    sockets.push(socket);
    return socket;
  }

  async function staffAttestation(token: string): Promise<string> {
    const cashier = h.demo.staff.find((s) => s.role === "cashier")!;
    const signedIn = await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier.uid, pin: cashier.pin } });
    return signedIn.body.attestation as string;
  }

  const ready = (socket: Socket) => new Promise<void>((resolve) => socket.once("realtime:ready", () => resolve()));
  const refusal = (socket: Socket) => new Promise<string>((resolve) => socket.once("connect_error", (e) => resolve(e.message)));

  it("tells the shop's other devices after a push, and not the pusher", async () => {
    const tokenA = await h.tokenFor(TILL_A);
    const tokenB = await h.tokenFor(TILL_B);
    const a = open(tokenA, TILL_A);
    const b = open(tokenB, TILL_B);
    await Promise.all([ready(a), ready(b)]);
    const heardByA = new Promise((resolve) => a.once(CHANGED_EVENT, resolve));
    const heardByB = new Promise((resolve) => b.once(CHANGED_EVENT, resolve));
    const push = (token: string, eventId: string) =>
      h.call("POST", "/api/sync/push", {
        token,
        body: { events: [{ eventId, tableName: "categories", action: "insert", rowUid: eventId, payload: {} }] },
      });

    const fromA = await push(tokenA, "RT1");
    expect(await heardByB).toEqual({ latestVersion: fromA.body.latestVersion });
    // A's first notice must be about B's push, not its own.
    const fromB = await push(tokenB, "RT2");
    expect(await heardByA).toEqual({ latestVersion: fromB.body.latestVersion });
  });

  it.each([
    ["a forged token", async () => "x.y.z", "invalid_token"],
    ["another shop's token", async () => h.tokenFor(TILL_A, { ten: "OTHER" }), "wrong_tenant"],
    ["a staff attestation", async () => staffAttestation(await h.tokenFor(TILL_A)), "invalid_token"],
  ])("refuses %s", async (_name, token, message) => {
    expect(await refusal(open(await token(), TILL_A))).toBe(message);
  });

  it("drops every socket when the cloud goes down, and takes none while it is down", async () => {
    const token = await h.tokenFor(TILL_A);
    const socket = open(token, TILL_A);
    await ready(socket);
    const gone = new Promise((resolve) => socket.once("disconnect", resolve));
    await h.call("POST", "/__double/outage", { body: { down: true } });
    try {
      expect(await gone).toBe("io server disconnect");
      // Refused on the network, not by the realtime server's answer.
      expect(await refusal(open(token, TILL_A))).toBe("websocket error");
    } finally {
      await h.call("POST", "/__double/outage", { body: { down: false } });
    }
    await ready(open(token, TILL_A));
  });

  it("drops a revoked device and refuses it with device_revoked", async () => {
    const device = "01J00000000000000000000REV";
    const socket = open(await h.tokenFor(device), device);
    await ready(socket);
    const gone = new Promise((resolve) => socket.once("disconnect", resolve));
    await h.call("POST", "/__double/devices/revoke", { body: { tenantUid: h.demo.tenantUid, deviceUid: device } });
    await gone;
    expect(await refusal(open(await h.tokenFor(device), device))).toBe("device_revoked");
  });
});
