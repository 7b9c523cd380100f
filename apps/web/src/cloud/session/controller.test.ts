import { beforeEach, describe, expect, it, vi } from "vitest";
import { ATTESTATIONS_KEY } from "../attestations";
import type { DevicePurge, EraseState } from "../../local-db/purge";
import { createHardwareIdCell, type HardwareIdCell } from "../hardware-id";
import type { CloudTokens } from "../schemas";
import { MemoryStorage, cloudDoubleForFile } from "../testing";
import { createSessionController } from "./controller";
import { LOADING, sessionReducer, type SessionState } from "./state";
import { STAFF_KEY, TOKENS_KEY } from "./stored";

describe("the session against the cloud stand-in", () => {
  const h = cloudDoubleForFile();
  beforeEach(() => h().reset());

  function session(purge: Partial<DevicePurge> = {}, hardwareId?: HardwareIdCell) {
    const local = new MemoryStorage();
    const stores = { local, session: new MemoryStorage() };
    let state: SessionState = LOADING;
    const erase: EraseState[] = [];
    const purges: unknown[] = [];
    const controller = createSessionController({
      stores,
      purge: {
        purgeRevokedDevice: async (options) => {
          purges.push(options);
          return { replicaErasure: "erased" };
        },
        recordOwedErase: () => {},
        settleOwedErasures: async () => {},
        ...purge,
      },
      dispatch: (action) => {
        state = sessionReducer(state, action);
      },
      onPhoneGate: () => {},
      onEraseState: (next) => erase.push(next),
      hardwareId,
    });
    return { controller, stores, local, erase, purges, state: () => state };
  }

  async function signIn(s: ReturnType<typeof session>) {
    const api = s.controller.client;
    const login = await api.auth.login({ email: h().demo.owner.email, password: h().demo.owner.password });
    s.controller.signInCloud(login as CloudTokens);
    const { tokens } = await api.tenants.select(h().demo.tenantUid);
    s.controller.adoptTokens(tokens);
    return tokens;
  }

  async function requests(path: string) {
    const { body } = await h().call("GET", "/__double/requests");
    return (body.requests as { path: string; headers: Record<string, string> }[]).filter((r) => r.path === path);
  }

  it("signs in, stores the tokens and carries the installation id into the token's device", async () => {
    const s = session();
    const tokens = await signIn(s);
    expect(JSON.parse(s.local.getItem(TOKENS_KEY)!)).toEqual(tokens);
    expect(s.state()).toMatchObject({ status: "ready", tenantId: h().demo.tenantUid, accountUid: h().demo.owner.uid, role: "owner" });
    const [login] = await requests("/api/auth/login");
    expect(s.state().deviceId).toBe(login!.headers["x-installation-id"]);
  });

  it("ends the session as expired when the refresh is refused", async () => {
    const s = session();
    await signIn(s);
    const stale = (await h().call("POST", "/__double/tokens", {
      body: { sub: h().demo.owner.uid, ten: h().demo.tenantUid, expiresIn: -5, refreshExpiresIn: -1 },
    })).body as CloudTokens;
    s.controller.adoptTokens(stale);
    await expect(s.controller.client.auth.me()).rejects.toMatchObject({ code: "refresh_expired" });
    expect(s.state()).toMatchObject({ status: "signed_out", signedOutReason: "expired", tokens: null });
    expect(s.local.getItem(TOKENS_KEY)).toBeNull();
    expect(s.purges).toEqual([]);
  });

  it("purges once for a burst of device_revoked answers", async () => {
    const s = session();
    await signIn(s);
    await h().call("POST", "/__double/devices/revoke", { body: { tenantUid: h().demo.tenantUid, deviceUid: s.state().deviceId } });
    const answers = await Promise.allSettled([1, 2, 3].map(() => s.controller.client.auth.me()));
    expect(answers.map((a) => a.status === "rejected" && (a.reason as { code: string }).code)).toEqual(["device_revoked", "device_revoked", "device_revoked"]);
    await vi.waitFor(() => expect(s.erase).toEqual(["pending", "erased"]));
    expect(s.purges).toEqual([{ tenantId: h().demo.tenantUid }]);
    expect(s.state()).toMatchObject({ status: "signed_out", signedOutReason: "revoked" });
    expect([s.local.getItem(TOKENS_KEY), s.local.getItem(ATTESTATIONS_KEY)]).toEqual([null, null]);
  });

  it("records the erase as owed when the purge itself fails", async () => {
    const owed: string[] = [];
    const s = session({
      purgeRevokedDevice: () => Promise.reject(new Error("vault locked")),
      recordOwedErase: (tenantId) => void owed.push(tenantId),
    });
    await signIn(s);
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await s.controller.reportDeviceRevoked();
    expect(owed).toEqual([h().demo.tenantUid]);
    expect(s.erase).toEqual(["pending", "owed"]);
    expect(logged).toHaveBeenCalledWith("wendrilo: clearing a disabled device failed", expect.any(Error));
    logged.mockRestore();
  });

  async function signInCashier(s: ReturnType<typeof session>) {
    const cashier = h().demo.staff.find((m) => m.role === "cashier")!;
    const answer = await s.controller.client.staffAuth.login({ staffUid: cashier.uid, pin: cashier.pin });
    s.controller.signInStaff({ uid: answer.staffUid, name: answer.staffName, role: answer.role, sessionUid: answer.session.uid, attestation: answer.attestation });
    return answer;
  }

  it("sends the staff attestation only together with a bearer token", async () => {
    const s = session();
    await signIn(s);
    const answer = await signInCashier(s);
    await s.controller.client.auth.methods();
    await s.controller.client.auth.me();
    expect((await requests("/api/auth/methods"))[0]!.headers["x-wendrilo-staff-session"]).toBeUndefined();
    expect((await requests("/api/auth/me"))[0]!.headers["x-wendrilo-staff-session"]).toBe(answer.attestation);
  });

  it("signs the staff member out on 403 staff_session_invalid and keeps the cloud session", async () => {
    const s = session();
    const tokens = await signIn(s);
    const answer = await signInCashier(s);
    expect(s.state().staff?.sessionUid).toBe(answer.session.uid);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    // The session ends elsewhere (another till, the back office).
    await h().call("POST", "/api/staff-auth/logout", { token: tokens.accessToken, body: { sessionUid: answer.session.uid } });

    await expect(s.controller.client.staffAuth.settings()).rejects.toMatchObject({ status: 403, code: "staff_session_invalid" });
    expect(s.state()).toMatchObject({ status: "ready", staff: null, tenantId: h().demo.tenantUid });
    expect(s.stores.session.getItem(STAFF_KEY)).toBeNull();
    expect(JSON.parse(s.local.getItem(TOKENS_KEY)!)).toEqual(tokens);
    await vi.waitFor(async () => expect(await requests("/api/staff-auth/logout")).toHaveLength(2));
    vi.restoreAllMocks();
  });

  it("sends the fingerprint once the host has reported one", async () => {
    const hardwareId = createHardwareIdCell();
    const s = session({}, hardwareId);
    await s.controller.client.auth.methods();
    hardwareId.report("  HW-123  ");
    await s.controller.client.auth.methods();
    expect((await requests("/api/auth/methods")).map((r) => r.headers["x-device-fingerprint"])).toEqual([undefined, "HW-123"]);
  });
});
