import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000AAA";
const MINUTE = 60_000;

describe("wrong staff PINs lock as the shop's settings say", () => {
  let h: Harness;
  let token: string;
  beforeAll(async () => {
    h = await startHarness();
    token = await h.tokenFor(TILL);
  });
  afterAll(() => h.cloud.close());
  afterEach(() => vi.useRealTimers());

  const staffOf = (role: string) => h.demo.staff.find((s) => s.role === role)!;
  const login = (staffUid: string, pin: string) => h.call("POST", "/api/staff-auth/login", { token, body: { staffUid, pin } });
  const settings = (body: Record<string, unknown>) => h.call("PUT", "/api/staff-auth/settings", { token, body });
  const at = (ms: number) => vi.setSystemTime(ms);

  it("counts down, locks after the fifth, refuses the right PIN while locked, and opens when the window passes", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const start = Date.parse("2026-05-01T09:00:00Z");
    at(start);
    const cashier = staffOf("cashier");
    const answers = [];
    for (let i = 0; i < 4; i++) answers.push((await login(cashier.uid, "0000")).body);
    expect(answers.map((b) => (b as { attemptsRemaining: number }).attemptsRemaining)).toEqual([4, 3, 2, 1]);
    expect(answers[0]).toMatchObject({ message: "invalid_pin", messageEn: "The PIN is not right." });

    at(start + MINUTE);
    expect(await login(cashier.uid, "0000")).toMatchObject({
      status: 429,
      body: { message: "staff_locked_out", retryAfterMinutes: 4, messageEn: "Sign-in is locked. Try again in 4 minutes.", messageAr: "الدخول مقفل. حاول مرة أخرى بعد 4 دقيقة." },
    });
    const locked = await login(cashier.uid, cashier.pin);
    expect(locked).toMatchObject({ status: 429, body: { message: "staff_locked_out", lockedUntil: new Date(start + 5 * MINUTE).toISOString() } });

    // Another staff member is not held by the cashier's lock.
    expect((await login(h.demo.staff.find((s) => s.uid !== staffOf("cashier").uid)!.uid, h.demo.staff.find((s) => s.uid !== staffOf("cashier").uid)!.pin)).status).toBe(200);

    at(start + 5 * MINUTE);
    expect((await login(cashier.uid, cashier.pin)).status).toBe(200);
    // The right PIN starts the count again.
    expect((await login(cashier.uid, "0000")).body).toMatchObject({ attemptsRemaining: 4 });
    await login(cashier.uid, cashier.pin);
  });

  it.each([
    ["two attempts for one minute", { maxFailedAttempts: 2, lockoutMinutes: 1 }, 2, [1], 1],
    ["no lockout when the attempts are 0", { maxFailedAttempts: 0, lockoutMinutes: 5 }, 8, [], null],
    ["no lockout when the minutes are 0", { maxFailedAttempts: 3, lockoutMinutes: 0 }, 8, [], null],
  ])("%s", async (_name, policy, wrong, countdown, lockedMinutes) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    at(Date.parse("2026-06-01T09:00:00Z"));
    await settings(policy);
    const cashier = staffOf("cashier");
    const seen: unknown[] = [];
    let last: { status: number; body: unknown } | null = null;
    for (let i = 0; i < wrong; i++) {
      last = await login(cashier.uid, "0000");
      if (last.status === 401) seen.push((last.body as { attemptsRemaining?: number }).attemptsRemaining);
    }
    expect(seen.filter((n) => n !== undefined)).toEqual(countdown);
    if (lockedMinutes === null) expect((await login(cashier.uid, cashier.pin)).status).toBe(200);
    else expect(last).toMatchObject({ status: 429, body: { retryAfterMinutes: lockedMinutes } });
    at(Date.parse("2026-06-01T10:00:00Z"));
    expect((await login(cashier.uid, cashier.pin)).status).toBe(200);
    await settings({ maxFailedAttempts: 5, lockoutMinutes: 5 });
  });

  it("never locks or counts made-up staff ids, however many", async () => {
    for (let i = 0; i < 12; i++) {
      const answer = await login(`X${"9".repeat(i * 100)}`, "0000");
      expect(answer.status).toBe(401);
      expect(answer.body).not.toHaveProperty("attemptsRemaining");
    }
  });
});
