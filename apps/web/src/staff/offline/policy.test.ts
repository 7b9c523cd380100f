import { describe, expect, it } from "vitest";
import { DEFAULT_OFFLINE_POLICY, effectivePolicy, normaliseOfflinePolicy, policyOfSettings, pruneFailures, unlockTime } from "./policy";

const policy = (enabled: boolean, graceHours: number, maxFailedAttempts: number, lockoutMinutes: number) => ({
  enabled, graceHours, maxFailedAttempts, lockoutMinutes,
});

describe("offline policy", () => {
  it.each([
    ["nothing", undefined, policy(true, 72, 5, 5)],
    ["grace 0 reads 1", { graceHours: 0 }, policy(true, 1, 5, 5)],
    ["grace 5000 reads 720", { graceHours: 5000 }, policy(true, 720, 5, 5)],
    ["fractions keep their integer part", { graceHours: 2.9, maxFailedAttempts: 3.7, lockoutMinutes: 1.2 }, policy(true, 2, 3, 1)],
    ["negative, infinite and text take the defaults", { graceHours: -1, maxFailedAttempts: Infinity, lockoutMinutes: "9" }, policy(true, 72, 5, 5)],
    ["only the boolean false disables", { enabled: 0 }, policy(true, 72, 5, 5)],
    ["false disables", { enabled: false }, policy(false, 72, 5, 5)],
  ])("normalises %s", (_name, given, expected) => {
    expect(normaliseOfflinePolicy(given)).toEqual(expected);
  });

  it("reads the server's settings under their own names", () => {
    expect(policyOfSettings({ offlineUnlockEnabled: false, offlineGraceHours: 24, maxFailedAttempts: 3, lockoutMinutes: 10 })).toEqual(
      policy(false, 24, 3, 10),
    );
    expect(policyOfSettings(null)).toEqual(DEFAULT_OFFLINE_POLICY);
  });

  it.each([
    ["both lockouts active: fewer attempts, longer lockout", policy(true, 72, 3, 5), policy(true, 24, 5, 10), policy(true, 24, 3, 10)],
    ["only the record's lockout", policy(true, 72, 3, 5), policy(true, 72, 0, 10), policy(true, 72, 3, 5)],
    ["only the device's lockout", policy(true, 72, 3, 0), policy(true, 72, 4, 9), policy(true, 72, 4, 9)],
    ["no lockout at all", policy(true, 72, 0, 5), policy(true, 72, 5, 0), policy(true, 72, 0, 0)],
    ["disabled on either side", policy(true, 72, 5, 5), policy(false, 72, 5, 5), policy(false, 72, 5, 5)],
  ])("takes the stricter: %s", (_name, own, device, expected) => {
    expect(effectivePolicy(own, device)).toEqual(expected);
  });

  it("unlocks five minutes after the fifth most recent failure, and prunes to what the lockout needs", () => {
    const p = DEFAULT_OFFLINE_POLICY;
    const failures = [1000, 2000, 3000, 4000, 5000];
    expect(unlockTime(failures, 6000, p)).toBe(1000 + 300_000);
    expect(unlockTime(failures.slice(1), 6000, p)).toBe(6000);
    expect(unlockTime(failures, 1000 + 300_001, p)).toBe(1000 + 300_001);
    const many = Array.from({ length: 30 }, (_, i) => 100_000 + i);
    expect(pruneFailures([...many, Number.NaN, 1], 200_000, p)).toEqual(many.slice(-10));
  });
});
