import { describe, expect, it } from "vitest";
import { deviceBody, deviceErrors, emptyDeviceForm, emptyTaxpayerForm, etaSteps, taxpayerBody, taxpayerErrors, taxpayerFormFrom, type TaxpayerForm } from "./setup-rules";

const TAXPAYER: TaxpayerForm = {
  ...emptyTaxpayerForm(),
  registrationNumber: "123456789",
  name: "بقالة النيل",
  activityCode: "4711",
  governate: "القاهرة",
  regionCity: "مدينة نصر",
  street: "شارع عباس العقاد",
  buildingNumber: "12",
  clientId: "client-1",
  clientSecret: "s3cret",
};

describe("the taxpayer form", () => {
  it.each([
    ["a complete form", {}, {}],
    ["an eight-digit RIN", { registrationNumber: "12345678" }, { registrationNumber: "rin" }],
    ["letters in the RIN", { registrationNumber: "12345678a" }, { registrationNumber: "rin" }],
    ["no RIN", { registrationNumber: " " }, { registrationNumber: "required" }],
    ["no street nor secret", { street: "", clientSecret: "" }, { street: "required", clientSecret: "required" }],
    ["an unknown environment", { environment: "staging" }, { environment: "choice" }],
    ["an unknown signing mode", { signingMode: "on_till" }, { signingMode: "choice" }],
    ["a field no one typed", { landmark: "x".repeat(501) }, { landmark: "required" }],
    ["a value that is no text", { floor: 3 }, { floor: "required" }],
  ])("%s", (_name, patch, errors) => {
    expect(taxpayerErrors({ ...TAXPAYER, ...(patch as Partial<TaxpayerForm>) })).toEqual(errors);
  });

  it("names fields, never the secret it refused", () => {
    const errors = taxpayerErrors({ ...TAXPAYER, registrationNumber: "s3cret" });
    expect(JSON.stringify(errors)).not.toContain("s3cret");
  });

  it("sends the address as one object, optional parts only when typed, Egypt by default", () => {
    const body = taxpayerBody({ ...TAXPAYER, country: " ", floor: " 3 ", name: " بقالة النيل " });
    expect(body.name).toBe("بقالة النيل");
    expect(body.address).toEqual({
      country: "EG", governate: "القاهرة", regionCity: "مدينة نصر", street: "شارع عباس العقاد", buildingNumber: "12",
      postalCode: undefined, floor: "3", room: undefined, landmark: undefined, additionalInformation: undefined,
    });
    expect(body).toMatchObject({ environment: "preprod", signingMode: "external", clientSecret: "s3cret" });
  });

  it("starts from the cloud's profile without its secret", () => {
    const address = { country: "EG", governate: "الجيزة", regionCity: "الدقي", street: "شارع التحرير", buildingNumber: "5", postalCode: null, floor: "3" };
    const form = taxpayerFormFrom({ registrationNumber: "123456789", name: "n", activityCode: "4711", address, signingMode: "unsigned_v09", clientId: "c", environment: "production" });
    expect(form).toMatchObject({ registrationNumber: "123456789", environment: "production", clientSecret: "", country: "EG", governate: "الجيزة", street: "شارع التحرير", postalCode: "", floor: "3", room: "", signingMode: "unsigned_v09" });
  });
});

describe("the receipt-device form", () => {
  const device = { ...emptyDeviceForm(), name: "till 1", issuerRin: "123456789", branchCode: "0", serial: "SN-1", clientId: "c", clientSecret: "s", presharedKey: "k" };

  it("takes the POS defaults and refuses what is missing", () => {
    expect(deviceErrors(device)).toEqual({});
    expect(deviceBody(device)).toMatchObject({ posOsVersion: "Wendrilo", posModelFramework: "1", branchUid: undefined, activityCode: undefined });
    expect(deviceErrors({ ...device, serial: "", presharedKey: "", issuerRin: "1" })).toEqual({ serial: "required", presharedKey: "required", issuerRin: "rin" });
  });
});

describe("the setup wizard", () => {
  const profile = { registrationNumber: "123456789", clientId: "c", hasClientSecret: true };
  const verified = [{ status: "registered" }, { status: "verified" }];
  it.each([
    ["nothing set up", { taxpayer: null, connectionOk: null, devices: [] }, ["ready", "blocked", "blocked", "blocked", "blocked"]],
    ["a profile without its secret", { taxpayer: { ...profile, hasClientSecret: false }, connectionOk: null, devices: [] }, ["done", "ready", "blocked", "blocked", "blocked"]],
    ["a failed connection test", { taxpayer: profile, connectionOk: false, devices: verified }, ["done", "done", "ready", "blocked", "blocked"]],
    ["no verified device", { taxpayer: profile, connectionOk: true, devices: [{ status: "failed" }] }, ["done", "done", "done", "ready", "blocked"]],
    ["everything", { taxpayer: profile, connectionOk: true, devices: verified }, ["done", "done", "done", "done", "done"]],
    ["a device verified before the profile", { taxpayer: null, connectionOk: null, devices: verified }, ["ready", "blocked", "blocked", "blocked", "blocked"]],
  ])("%s", (_name, facts, statuses) => {
    const steps = etaSteps(facts);
    expect(steps.map((s) => s.id)).toEqual(["facts", "credentials", "connection", "units", "ready"]);
    expect(steps.map((s) => s.status)).toEqual(statuses);
  });
});
