import { describe, expect, it } from "vitest";
import { approvalCovered, attachAttestations, attestationCandidates, MAX_ATTESTATIONS_PER_PUSH } from "./attestations";
import type { PushEvent } from "./events";

const T0 = Date.parse("2025-03-01T10:00:00.000Z");
const MIN = 60_000;
const iso = (ms: number) => new Date(ms).toISOString();

let serial = 0;
// A signed-looking token whose middle part carries the claims; the till never checks the signature.
function attestation(stf: string, issuedAt: number, claims: Record<string, unknown> = {}): string {
  const body = {
    typ: "staff_attestation", ten: "SHOP", dev: "DEV", stf, ses: `S-${stf}-${issuedAt}`,
    iat: issuedAt / 1000, exp: issuedAt / 1000 + 3600, n: serial++, ...claims,
  };
  return `h.${Buffer.from(JSON.stringify(body)).toString("base64url")}.sig`;
}

const event = (tableName: string, payload: Record<string, unknown>, action: PushEvent["action"] = "insert"): PushEvent => ({
  eventId: `E${serial++}`, tableName, action, rowUid: "R", payload,
});

const sessionOf = (tokens: string[], tableName: string, payload: Record<string, unknown>, action?: PushEvent["action"]) =>
  attachAttestations([event(tableName, payload, action)], attestationCandidates(tokens, "SHOP", "DEV")).events[0]!
    .attestedSession;

describe("attesting pushed rows", () => {
  const early = attestation("ALI", T0 - 30 * MIN);
  const late = attestation("ALI", T0 - 5 * MIN);
  const after = attestation("ALI", T0 + 10 * MIN);
  const afterLater = attestation("ALI", T0 + 14 * MIN);
  const ses = (token: string) => JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString()).ses as string;

  it.each([
    ["the latest issued before the row time", [early, late, after], { staff_uid: "ALI", created_at: iso(T0) }, late],
    ["the earliest issued after, when none came before", [afterLater, after], { staff_uid: "ALI", created_at: iso(T0) }, after],
    ["one issued within the slack after the row", [attestation("ALI", T0 + 14 * MIN)], { staff_uid: "ALI", created_at: T0 }, "first"],
    ["none issued beyond the slack", [attestation("ALI", T0 + 16 * MIN)], { staff_uid: "ALI", created_at: iso(T0) }, null],
    ["none expired beyond the slack", [attestation("ALI", T0 - 76 * MIN)], { staff_uid: "ALI", created_at: iso(T0) }, null],
    ["none of another staff member", [attestation("OMAR", T0)], { staff_uid: "ALI", created_at: iso(T0) }, null],
    ["none of another shop", [attestation("ALI", T0, { ten: "OTHER" })], { staff_uid: "ALI", created_at: iso(T0) }, null],
    ["none of another device", [attestation("ALI", T0, { dev: "OTHER" })], { staff_uid: "ALI", created_at: iso(T0) }, null],
    ["none of another kind of token", [attestation("ALI", T0, { typ: "access" })], { staff_uid: "ALI", created_at: iso(T0) }, null],
    ["none without a row time", [late], { staff_uid: "ALI", created_at: "not a date" }, null],
    ["none when the staff columns are empty", [late], { staff_uid: "", created_at: iso(T0) }, null],
  ])("%s", (_, tokens, payload, expected) => {
    const want = expected === null ? undefined : ses(expected === "first" ? tokens[0]! : expected);
    expect(sessionOf(tokens, "vouchers", payload)).toBe(want);
  });

  it("tries the staff columns in their order, each with its own time columns", () => {
    const omar = attestation("OMAR", T0 + 60 * MIN);
    const ali = attestation("ALI", T0);
    // The approval is Omar's an hour later; the sale itself is Ali's.
    const invoice = { approved_by_staff_uid: "OMAR", updated_at: iso(T0 + 61 * MIN), staff_uid: "ALI", sold_at: iso(T0) };
    expect(sessionOf([omar, ali], "invoices", invoice)).toBe(ses(omar));
    expect(sessionOf([ali], "invoices", invoice)).toBe(ses(ali));
    // A later time column is tried when the first holds none.
    expect(sessionOf([ali], "invoices", { ...invoice, approved_by_staff_uid: null, sold_at: undefined, created_at: iso(T0) }))
      .toBe(ses(ali));
  });

  it("covers the staff roster by anyone's newest attestation, and nothing for a table without staff columns", () => {
    const older = attestation("ALI", T0 - 20 * MIN);
    const newer = attestation("OMAR", T0 - 10 * MIN);
    const roster = { key: "staff.roster", value: "[]", updated_at: iso(T0), created_at: iso(T0 - 999 * MIN) };
    expect(sessionOf([newer, older], "store_settings", roster)).toBe(ses(newer));
    expect(sessionOf([newer], "store_settings", { ...roster, key: "currency" })).toBeUndefined();
    expect(sessionOf([newer], "branches", { staff_uid: "OMAR", created_at: iso(T0) })).toBeUndefined();
  });

  it("never marks a delete", () => {
    expect(sessionOf([late], "vouchers", { staff_uid: "ALI", created_at: iso(T0) }, "delete")).toBeUndefined();
  });

  it("sends each token once, at most 64, and still marks events of an included session", () => {
    const staff = Array.from({ length: MAX_ATTESTATIONS_PER_PUSH + 1 }, (_, i) => `S${i}`);
    const tokens = staff.map((stf) => attestation(stf, T0));
    const events = [...staff, "S0"].map((stf) => event("vouchers", { staff_uid: stf, created_at: iso(T0) }));
    const pushed = attachAttestations(events, attestationCandidates(tokens, "SHOP", "DEV"));
    expect(pushed.attestations).toEqual(tokens.slice(0, MAX_ATTESTATIONS_PER_PUSH));
    expect(pushed.events.map((e) => e.attestedSession)).toEqual([
      ...tokens.slice(0, MAX_ATTESTATIONS_PER_PUSH).map(ses),
      undefined,
      ses(tokens[0]!),
    ]);
    expect(attachAttestations([event("vouchers", { staff_uid: "NOBODY" })], [])).toEqual({
      events: [expect.not.objectContaining({ attestedSession: expect.anything() })],
    });
  });

  it("answers whether an approval moment is covered", () => {
    const candidates = attestationCandidates([attestation("ALI", T0)], "SHOP", "DEV");
    expect(approvalCovered("invoice_items", "ALI", T0 + 30 * MIN, candidates)).toBe(true);
    expect(approvalCovered("vouchers", "ALI", T0 + 30 * MIN, candidates)).toBe(true);
    expect(approvalCovered("invoice_items", "ALI", T0 + 80 * MIN, candidates)).toBe(false);
    expect(approvalCovered("invoice_items", "OMAR", T0, candidates)).toBe(false);
  });
});
