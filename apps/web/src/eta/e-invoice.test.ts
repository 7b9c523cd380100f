import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createApiClient } from "../cloud/client";
import { EtaSignatureError, submitSignedEtaInvoice } from "./e-invoice";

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

  /** The shop's signing token, outside the till: an RSA key signing the payload with openssl. */
  function externalSigner() {
    const dir = mkdtempSync(join(tmpdir(), "wendrilo-eta-"));
    execFileSync("openssl", ["genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", join(dir, "token.key")]);
    return async (payload: string) => execFileSync("openssl", ["dgst", "-sha256", "-sign", join(dir, "token.key")], { input: payload }).toString("base64");
  }

  it("goes from its signing payload to an attached signature and is submitted", async () => {
    const submitted = await submitSignedEtaInvoice(api(), { invoiceNumber: "E-1001", total: 11400 }, externalSigner());
    expect(submitted).toMatchObject({ invoiceNumber: "E-1001", status: "valid" });
    expect((await api().invoices({ status: "valid" })).invoices.map((i) => i.invoiceNumber)).toContain("E-1001");
  });

  it("attaches no signature outside the allowed length, and the document stays unsigned", async () => {
    await expect(submitSignedEtaInvoice(api(), { invoiceNumber: "E-1002", total: 100 }, async () => "short")).rejects.toBeInstanceOf(EtaSignatureError);
    expect((await api().invoices({ status: "awaiting_signature" })).invoices.map((i) => i.invoiceNumber)).toContain("E-1002");
  });
});
