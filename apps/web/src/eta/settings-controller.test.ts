import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createApiClient } from "../cloud/client";
import { createEtaSettingsController } from "./settings-controller";
import { etaSettingsApi } from "./settings-wiring";
import { emptyDeviceForm, emptyTaxpayerForm, taxpayerFormFrom } from "./setup-rules";

const SECRET = "client-secret-typed-by-the-owner";
const TAXPAYER = {
  ...emptyTaxpayerForm(), registrationNumber: "123456789", name: "بقالة النيل", activityCode: "4711",
  governate: "القاهرة", regionCity: "مدينة نصر", street: "شارع عباس العقاد", buildingNumber: "12", clientId: "client-1", clientSecret: SECRET,
};
const DEVICE = { ...emptyDeviceForm(), name: "till 1", issuerRin: "123456789", branchCode: "0", serial: "SN-1", clientId: "c", clientSecret: "s", presharedKey: "k" };

describe("Egyptian e-receipt settings against the cloud stand-in", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  async function egyptianShop() {
    const saudi = await h.tokenFor("01J0000000000000000000TILL");
    const created = await h.call("POST", "/api/tenants", { token: saudi, body: { name: "بقالة النيل", country: "EG" } });
    const accessToken = created.body.tokens.accessToken as string;
    return createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken, refreshToken: "r", expiresIn: 900 }) });
  }

  it("walks the wizard from nothing to ready: profile, connection, a verified device", async () => {
    const controller = createEtaSettingsController(etaSettingsApi(await egyptianShop()));
    const start = await controller.load();
    expect(start).toMatchObject({ taxpayer: null, devices: [], submissions: [], connection: null });
    expect(start.steps.map((s) => s.status)).toEqual(["ready", "blocked", "blocked", "blocked", "blocked"]);

    expect(await controller.saveTaxpayer({ ...TAXPAYER, registrationNumber: "12" })).toEqual({ ok: false, errors: { registrationNumber: "rin" } });
    expect(await controller.saveTaxpayer(TAXPAYER)).toEqual({ ok: true });
    expect((await controller.load()).steps.map((s) => s.status)).toEqual(["done", "done", "ready", "blocked", "blocked"]);
    expect(await controller.testConnection()).toMatchObject({ ok: true });

    expect(await controller.registerDevice(DEVICE)).toEqual({ ok: true });
    const registered = await controller.load();
    expect(registered.devices).toMatchObject([{ serial: "SN-1", status: "registered" }]);
    expect(await controller.testDevice(registered.devices[0]!.uid)).toMatchObject({ ok: true });

    const ready = await controller.load();
    expect(ready.taxpayer).toMatchObject({ registrationNumber: "123456789", clientId: "client-1", hasClientSecret: true });
    expect(ready.steps.map((s) => s.status)).toEqual(["done", "done", "done", "done", "done"]);
    expect(JSON.stringify(ready)).not.toContain(SECRET);
  });

  it("reads back the whole profile and every device field, and the receipts the cloud submitted", async () => {
    const client = await egyptianShop();
    const controller = createEtaSettingsController(etaSettingsApi(client));
    const profile = { ...TAXPAYER, environment: "production" as const, floor: "3", landmark: "أمام المسجد", signingMode: "unsigned_v09" as const };
    await controller.saveTaxpayer(profile);
    await controller.registerDevice({ ...DEVICE, branchUid: "branch-1", activityCode: "4711", posOsVersion: "OS 2" });
    const { taxpayer, devices } = await controller.load();
    expect(taxpayerFormFrom(taxpayer)).toEqual({ ...profile, clientSecret: "" });
    expect(devices).toMatchObject([{ name: "till 1", issuerRin: "123456789", branchCode: "0", branchUid: "branch-1", activityCode: "4711", posOsVersion: "OS 2", posModelFramework: "1", hasClientSecret: true, hasPresharedKey: true }]);

    const receiver = { type: "P" as const, id: "", name: "عميل" };
    const invoice = await client.eta.createInvoice({ internalId: "R-7", documentType: "i", version: "1.0", receiver, total: 500, deviceUid: devices[0]!.uid });
    await client.eta.signature(invoice.uid, { value: "s".repeat(100) });
    await client.eta.submitInvoice(invoice.uid, {});
    expect((await controller.load()).submissions).toMatchObject([
      { deviceUid: devices[0]!.uid, invoiceUid: invoice.uid, receiptNumber: "R-7", status: "accepted", validationStatus: "Valid", attempts: 1, hoursToDeadline: null },
    ]);
  });

  it("asks for a new connection test after the profile changes", async () => {
    const controller = createEtaSettingsController(etaSettingsApi(await egyptianShop()));
    await controller.saveTaxpayer(TAXPAYER);
    await controller.testConnection();
    await controller.saveTaxpayer({ ...TAXPAYER, clientId: "client-2" });
    expect((await controller.load()).steps.find((s) => s.id === "connection")?.status).toBe("ready");
  });

  it("reports a refusal of the cloud as a failure, and a Saudi shop's section does not load", async () => {
    const saudiToken = await h.tokenFor("01J0000000000000000000TILL");
    const saudi = createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken: saudiToken, refreshToken: "r", expiresIn: 900 }) });
    const controller = createEtaSettingsController(etaSettingsApi(saudi));
    await expect(controller.load()).rejects.toMatchObject({ code: "eta_not_applicable" });
    const refused = await controller.saveTaxpayer(TAXPAYER);
    expect(refused).toMatchObject({ ok: false, failure: expect.stringContaining("eta_not_applicable") });
    expect(JSON.stringify(refused)).not.toContain(SECRET);
    expect(await controller.testConnection()).toMatchObject({ ok: false });
  });

  it("refuses an answer that breaks the contract rather than showing it", async () => {
    const client = createApiClient({
      baseUrl: h.cloud.origin,
      getTokens: () => ({ accessToken: "t", refreshToken: "r", expiresIn: 900 }),
      fetch: async () => new Response(JSON.stringify({ taxpayer: null, devices: [{ uid: 7, serial: null }], submissions: "all" }), { status: 200, headers: { "content-type": "application/json" } }),
    });
    await expect(createEtaSettingsController(etaSettingsApi(client)).load()).rejects.toMatchObject({ name: "ApiContractError" });
  });
});
