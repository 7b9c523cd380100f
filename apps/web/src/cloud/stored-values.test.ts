import { describe, expect, it } from "vitest";
import { addAttestation, attestationFor, ATTESTATIONS_KEY, storedAttestations } from "./attestations";
import { newUlid } from "../common/ulid";
import { INSTALLATION_KEY, loadInstallationId } from "./installation-id";
import { blockedStorage, MemoryStorage } from "./testing";

const DAY = 86_400_000;

function token(claims: Record<string, unknown>): string {
  const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
  return `${part({ alg: "HS256" })}.${part(claims)}.sig`;
}

function attestation(ses: string, expiresAt: number, extra: Record<string, unknown> = {}) {
  return token({ typ: "staff_attestation", ten: "T", dev: "D", stf: "S", ses, iat: (expiresAt - DAY) / 1000, exp: expiresAt / 1000, ...extra });
}

describe("the installation id", () => {
  it("writes the time in base 32 first, then one character per random byte", () => {
    const random = Uint8Array.from({ length: 16 }, (_, i) => i * 17);
    // Bytes 0, 17, 34, 51, ... fall on 0, 17, 2, 19, ... of the alphabet.
    expect(newUlid(0, random)).toBe("0000000000" + "0H2K4N6Q8SAVCXEZ");
    expect(newUlid(32 ** 10 + 33, new Uint8Array(16)).slice(0, 10)).toBe("0000000011");
  });

  it.each([
    ["a stored id of 26 characters, even unusual ones", "abcdefghijklmnopqrstuvwxyz", true],
    ["a stored id of 25 characters", "0123456789ABCDEFGHJKMNPQR", false],
    ["nothing stored", null, false],
  ])("keeps or replaces %s", (_name, stored, kept) => {
    const store = new MemoryStorage();
    if (stored !== null) store.setItem(INSTALLATION_KEY, stored);
    const id = loadInstallationId(store);
    expect(id).toHaveLength(26);
    expect(id === stored).toBe(kept);
    expect(store.getItem(INSTALLATION_KEY)).toBe(id);
    if (!kept) expect(id).toMatch(/^[0-9A-HJKMNP-TV-Z]{26}$/);
  });

  it("makes a page-only id when storage refuses access", () => {
    expect(loadInstallationId(blockedStorage)).toMatch(/^[0-9A-HJKMNP-TV-Z]{26}$/);
  });
});

describe("the attestation list", () => {
  const now = Date.UTC(2025, 0, 31);
  const staff = { uid: "S", sessionUid: "ses-1", tenantUid: "T" };

  it("drops unreadable and long-expired entries, moves a repeated one to the end and keeps 100", () => {
    const store = new MemoryStorage();
    const old = attestation("old", now - 15 * DAY);
    const recent = attestation("recent", now - 13 * DAY);
    store.setItem(ATTESTATIONS_KEY, JSON.stringify([old, "garbage", recent, 7]));
    const added = attestation("ses-1", now + DAY);
    addAttestation(store, added, now);
    addAttestation(store, recent, now);
    expect(storedAttestations(store)).toEqual([added, recent]);

    for (let i = 0; i < 120; i++) addAttestation(store, attestation(`s${i}`, now + DAY), now);
    expect(storedAttestations(store)).toHaveLength(100);
    expect(storedAttestations(store).at(-1)).toBe(attestation("s119", now + DAY));
  });

  it("answers the newest attestation of exactly this staff session", () => {
    const store = new MemoryStorage();
    const first = attestation("ses-1", now + DAY);
    const newer = attestation("ses-1", now + 2 * DAY);
    store.setItem(ATTESTATIONS_KEY, JSON.stringify([first, newer, attestation("ses-2", now + DAY)]));
    expect(attestationFor(store, staff)?.token).toBe(newer);
    expect(attestationFor(store, { ...staff, tenantUid: "other" })).toBeNull();
  });

  it.each([
    ["another type", { typ: "access" }],
    ["no session", { ses: undefined }],
    ["a numeric staff uid", { stf: 5 }],
    ["no expiry", { exp: undefined }],
  ])("never offers a token with %s", (_name, extra) => {
    const store = new MemoryStorage();
    store.setItem(ATTESTATIONS_KEY, JSON.stringify([attestation("ses-1", now + DAY, extra)]));
    expect(attestationFor(store, staff)).toBeNull();
  });
});
