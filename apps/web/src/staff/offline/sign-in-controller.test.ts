import { describe, expect, it, vi } from "vitest";
import { ApiHttpError, ApiNetworkError } from "../../cloud/errors";
import type { StaffSignIn } from "../../cloud/schemas";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { refreshSignInSettings } from "./settings-cache";
import { createStaffSignInController } from "./sign-in-controller";
import { CASHIER, HOUR, lockOnClock, replicaDoorsForFile, SHOP, shopWithStaff, T0 } from "./testing";

const PIN = "2468";

const ready = await replicaDoorsReady();

describe.runIf(ready)("the lock screen's sign-in", () => {
  const replicas = replicaDoorsForFile();

  async function lockScreen() {
    const db = await shopWithStaff(replicas());
    const { clock, lock } = lockOnClock();
    const server = { up: true, secondStep: false, code: "", settings: { offlineUnlockEnabled: true, sessionIdleMinutes: 10 } as Record<string, unknown> };
    const answer = (staffUid: string): StaffSignIn => ({
      staffUid, staffName: "كاشير", role: "cashier", method: "pin", session: { uid: "ONLINE" }, sessionIdleMinutes: 10,
      offlinePolicy: { enabled: true, graceHours: 72, maxFailedAttempts: 5, lockoutMinutes: 5 }, pinBelowMinimum: false, attestation: "ATTESTATION",
    });
    const login = vi.fn(async ({ staffUid, pin }: { staffUid: string; pin: string }): Promise<StaffSignIn> => {
      if (!server.up) throw new ApiNetworkError(new TypeError("down"));
      if (pin !== PIN) throw new Error("wrong");
      if (server.secondStep) throw new ApiHttpError(403, { message: "second_step_required" });
      return answer(staffUid);
    });
    const requestCode = vi.fn(async () => {
      server.code = "424242";
    });
    const loginSecondStep = vi.fn(async ({ staffUid, code }: { staffUid: string; code: string }) => {
      if (code !== server.code) throw new ApiHttpError(401, { message: "invalid_code" });
      return answer(staffUid);
    });
    const adopt = vi.fn();
    const controller = createStaffSignInController({ lock, replica: () => db, tenantUid: SHOP, deviceUid: "DEVICE", login, requestCode, loginSecondStep, adopt, now: () => clock.now });
    const settings = () => refreshSignInSettings(async () => {
      if (!server.up) throw new ApiNetworkError(new TypeError("down"));
      return server.settings;
    }, { lock, replica: db, tenantUid: SHOP });
    return { controller, adopt, server, clock, settings, lock };
  }

  it("signs in online, then offline with the cached idle minutes, and shows the exact lockout end", async () => {
    const s = await lockScreen();
    await s.settings();
    const online = await s.controller.submitPin(CASHIER, PIN);
    expect(online).toMatchObject({ kind: "signed_in", offline: false, idleMinutes: 10 });
    expect(s.adopt).toHaveBeenLastCalledWith({ uid: CASHIER, name: "كاشير", role: "cashier", sessionUid: "ONLINE", attestation: "ATTESTATION" });
    await (online.kind === "signed_in" ? online.remembered : null);
    s.server.up = false;
    expect(await s.controller.submitPin(CASHIER, PIN)).toMatchObject({ kind: "signed_in", offline: true, idleMinutes: 10 });
    expect(s.adopt).toHaveBeenLastCalledWith(expect.objectContaining({ uid: CASHIER, attestation: null }));
    const views = [];
    for (let i = 0; i < 6; i++) {
      s.clock.now = T0 + i * 1000;
      views.push(await s.controller.submitPin(CASHIER, "0000"));
    }
    expect(views.at(4)).toEqual({
      kind: "pad",
      view: { notice: { key: "auth:errors.staff_invalid_credentials", values: { attemptsRemaining: 0 } }, attemptsRemaining: 0, lockedUntilMs: null },
    });
    expect(views.at(5)).toMatchObject({ kind: "pad", view: { attemptsRemaining: null, lockedUntilMs: T0 + 5 * 60_000 } });
  });

  it("renews the grace time and follows the policy whenever the settings arrive", async () => {
    const s = await lockScreen();
    const online = await s.controller.submitPin(CASHIER, PIN);
    await (online.kind === "signed_in" ? online.remembered : null);
    s.clock.now = T0 + 70 * HOUR;
    expect(await s.settings()).toEqual(s.server.settings);
    s.server.up = false;
    s.clock.now = T0 + 100 * HOUR;
    expect(await s.settings()).toBeNull();
    expect(await s.controller.submitPin(CASHIER, PIN)).toMatchObject({ kind: "signed_in", offline: true });
    s.server.up = true;
    s.server.settings = { offlineUnlockEnabled: false };
    await s.settings();
    s.server.up = false;
    expect(await s.controller.submitPin(CASHIER, PIN)).toMatchObject({ kind: "pad", view: { notice: { key: "offlineLock:disabled" } } });
  });

  it("holds a sign-in for the second step; the right code signs in and keeps the PIN for offline use", async () => {
    const s = await lockScreen();
    s.server.secondStep = true;
    const held = await s.controller.submitPin(CASHIER, PIN);
    expect(held).toMatchObject({ kind: "second_step" });
    expect(s.adopt).not.toHaveBeenCalled();
    await s.controller.requestCode(CASHIER);
    expect(await s.controller.submitCode(CASHIER, PIN, "000000")).toMatchObject({ kind: "refused", error: { code: "invalid_code" } });
    expect(s.adopt).not.toHaveBeenCalled();
    const done = await s.controller.submitCode(CASHIER, PIN, " 424242 ");
    expect(done).toMatchObject({ kind: "signed_in", offline: false });
    await (done.kind === "signed_in" ? done.remembered : null);
    expect(s.adopt).toHaveBeenLastCalledWith(expect.objectContaining({ uid: CASHIER, sessionUid: "ONLINE" }));
    s.server.up = false;
    expect(await s.controller.submitPin(CASHIER, PIN)).toMatchObject({ kind: "signed_in", offline: true });
  });
});
