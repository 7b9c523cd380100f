import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createApiClient } from "../cloud/client";
import { EtaSignatureError, submitSignedEtaInvoice, type EtaInvoiceRequest, type SigningPayload } from "./e-invoice";

describe("an Egyptian e-invoice against the stand-in", () => {
  let h: Harness;
  let shopToken: string;
  beforeAll(async () => {
    h = await startHarness();
    const owner = await h.tokenFor("01J0000000000000000000TILL");
    shopToken = (await h.call("POST", "/api/tenants", { token: owner, body: { name: "متجر القاهرة", country: "EG" } })).body.tokens.accessToken;
  });
  afterAll(() => h.cloud.close());

  const api = () => createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken: shopToken, refreshToken: "r", expiresIn: 900 }) }).eta;

  /** The shop's signing token, outside the till: an RSA key signing the canonical text with openssl. */
  function externalSigner(seen: SigningPayload[] = []) {
    const dir = mkdtempSync(join(tmpdir(), "wendrilo-eta-"));
    execFileSync("openssl", ["genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", join(dir, "token.key")]);
    return async (payload: SigningPayload) => {
      seen.push(payload);
      return execFileSync("openssl", ["dgst", "-sha256", "-sign", join(dir, "token.key")], { input: payload.canonical }).toString("base64");
    };
  }

  const document = (internalId: string, total: number): EtaInvoiceRequest => ({ internalId, documentType: "i", version: "1.0", receiver: { type: "P", id: "", name: "عميل" }, total });

  it("goes from its signing payload to an attached signature and is submitted", async () => {
    const seen: SigningPayload[] = [];
    const submitted = await submitSignedEtaInvoice(api(), document("E-1001", 11400), externalSigner(seen));
    expect(submitted).toMatchObject({ internalId: "E-1001", status: "accepted", validationStatus: "Valid", hasSignature: true });
    const [payload] = seen;
    expect(payload).toMatchObject({ uid: submitted.uid, internalId: "E-1001" });
    expect(JSON.parse(payload!.documentJson)).toMatchObject({ internalId: "E-1001" });
    const digest = createHash("sha256").update(payload!.canonical).digest();
    expect([payload!.digestHex, payload!.digestBase64]).toEqual([digest.toString("hex"), digest.toString("base64")]);
    expect((await api().invoices({ status: "accepted" })).invoices.map((i) => i.internalId)).toContain("E-1001");
  });

  it.each([
    ["too short", "x".repeat(99)],
    ["too long", "x".repeat(200_001)],
  ])("attaches no signature %s, and the document stays unsigned", async (label, value) => {
    await expect(submitSignedEtaInvoice(api(), document(`E-${label}`, 100), async () => value)).rejects.toBeInstanceOf(EtaSignatureError);
    expect((await api().invoices({ status: "awaiting_signature" })).invoices.find((i) => i.internalId === `E-${label}`)).toMatchObject({ hasSignature: false });
  });
});
