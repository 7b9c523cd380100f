// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { IDBFactory } from "fake-indexeddb";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import ar from "../../i18n/bundles/ar/zatca.json";
import en from "../../i18n/bundles/en/zatca.json";
import enApp from "../../i18n/bundles/en/app.json";
import { guardOf } from "../../staff/guard-testing";
import { guardEInvoicing } from "../../zatca/e-invoicing-wiring";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { encodeBase64 } from "../../zatca/base64";
import { lazyChainStore } from "../../zatca/chain-store";
import { createEInvoicingController, type EgsUnit } from "../../zatca/e-invoicing-controller";
import { createKeyVault } from "../../zatca/key-vault";
import { fakeCloud } from "../../zatca/testing/fake-cloud";
import { makeStampKey, testSupplier, type StampKeyFixture } from "../../zatca/testing/stamp-key-fixture";
import { DEVICE, SHOP, zatcaShop } from "../../zatca/testing/zatca-shop";
import { EInvoicingSection } from "./e-invoicing-section";

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({ lng: "en", fallbackLng: "ar", resources: { ar: { translation: ar }, en: { translation: { ...enApp, ...en } } }, interpolation: { escapeValue: false } });

afterEach(cleanup);

const UNIT: EgsUnit = {
  uid: "EGS1", name: "till 1", serialNumber: "1-w|2-t|3-1", branchUid: null, environment: "simulation", status: "active", nextAction: null,
  hasCertificate: true, certificateExpiresAt: "2099-01-01T00:00:00Z", suspendedReason: null, createdAt: "2024-01-01T00:00:00Z",
};

const stepsTaken: string[] = [];
const stepTaken = (name: string) => async (...args: unknown[]) => {
  stepsTaken.push([name, ...args.map((a) => JSON.stringify(a))].join(" "));
  return UNIT;
};
const unitSteps = {
  registerUnit: stepTaken("register"), putCsr: stepTaken("csr"), complianceCsid: stepTaken("compliance-csid"), complianceChecks: stepTaken("checks"),
  productionCsid: stepTaken("production"), resume: stepTaken("resume"), retire: stepTaken("retire"),
};

describe.skipIf(!(await replicaDoorsReady()))("Settings → e-invoicing", () => {
  let replicas: ReplicaDoors;
  let key: StampKeyFixture;
  let other: StampKeyFixture;
  beforeAll(() => {
    replicas = new ReplicaDoors();
    key = makeStampKey();
    other = makeStampKey();
  });
  afterAll(() => replicas.close());

  async function show(certificatePem: () => string, unit: EgsUnit = UNIT, guard = guardOf("owner", SHOP)) {
    const db = await zatcaShop(replicas);
    const cloud = fakeCloud();
    let ids = 0;
    const controller = createEInvoicingController({
      db, tenantId: SHOP, deviceId: DEVICE, branchUid: SHOP, tax: { taxRatePercent: 15, taxInclusive: true },
      api: {
        units: async () => ({ units: [unit] }),
        stampKey: async () => ({
          egsUnitUid: "EGS1", egsSerialNumber: UNIT.serialNumber, environment: "simulation", privateKeyPkcs8: encodeBase64(key.privateKeyPkcs8),
          certificatePem: certificatePem(), supplier: testSupplier, invoiceTypes: ["0100"], chain: { icv: 0, previousInvoiceHash: "" }, releasedAt: "2024-05-01T00:00:00Z",
        }),
        issueInvoice: cloud.issue,
        submit: cloud.submit,
        ...unitSteps,
      },
      vault: createKeyVault(new IDBFactory()),
      chain: lazyChainStore(db, { tenantId: SHOP, deviceId: DEVICE }),
      online: () => false,
      newUid: () => `uid-${++ids}`,
    });
    render(
      <I18nextProvider i18n={i18n}>
        <EInvoicingSection controller={guardEInvoicing(controller, guard)} />
      </I18nextProvider>,
    );
    await screen.findByText(unit.status === "active" ? "This till holds no stamp key: the cloud stamps its invoices." : "Onboarding");
    return db;
  }

  it("says a cashier may not change the VAT number or take the stamp key, and changes nothing", async () => {
    const db = await show(() => key.certificatePem, UNIT, guardOf("cashier", SHOP));
    fireEvent.change(screen.getByLabelText("Store VAT registration number (15 digits)"), { target: { value: "300000000000003" } });
    fireEvent.click(screen.getByText("Save VAT number"));
    await screen.findByText(enApp.denied.editSettings);
    fireEvent.click(screen.getByText("Activate stamping on this device"));
    await waitFor(() => expect(screen.getAllByText(enApp.denied.editSettings).length).toBeGreaterThan(0));
    expect(await db.all(`SELECT "key" FROM "store_settings"`)).toEqual([]);
  });

  it("saves only a VAT number, and the ready step waits for one", async () => {
    const db = await show(() => key.certificatePem);
    expect(screen.getByText(/Ready to stamp/).closest("li")?.textContent).toContain("the shop's VAT number is missing");
    const field = screen.getByLabelText("Store VAT registration number (15 digits)");
    fireEvent.change(field, { target: { value: "12345" } });
    fireEvent.click(screen.getByText("Save VAT number"));
    await screen.findByText("A VAT number has 15 digits and starts and ends with 3.");
    fireEvent.change(field, { target: { value: "300000000000003" } });
    fireEvent.click(screen.getByText("Save VAT number"));
    await screen.findByText("The VAT number is saved.");
    expect(await db.get(`SELECT "value" FROM "store_settings" WHERE "key" = 'store.tax_number'`)).toEqual({ value: "300000000000003" });
    expect(await db.get(`SELECT COUNT(*) AS "n" FROM "outbox" WHERE "table_name" = 'store_settings'`)).toEqual({ n: 1 });
  });

  it("sends the owner's one-time code for the unit waiting for it", async () => {
    await show(() => key.certificatePem, { ...UNIT, status: "csr_generated", nextAction: "provide_otp", hasCertificate: false });
    // The unit's status and every step's reason in words, none as the code the cloud and the rules use.
    const wizard = (await screen.findByText(/EGS unit till 1/)).parentElement!.textContent!;
    expect(wizard).toContain("EGS unit till 1 — certificate requested");
    expect(wizard).toContain("(after the one-time code)");
    expect(wizard).not.toMatch(/\b[a-z]+_[a-z_]+\b/);
    fireEvent.change(await screen.findByLabelText("One-time code from the ZATCA portal (6 digits)"), { target: { value: "12a3456" } });
    fireEvent.click(screen.getByText("Send the code"));
    await waitFor(() => expect(stepsTaken).toContain(`compliance-csid "EGS1" {"otp":"123456"}`));
  });

  it("activates stamping on this device, and keeps nothing of a certificate for another key", async () => {
    await show(() => other.certificatePem);
    fireEvent.click(screen.getByText("Activate stamping on this device"));
    await screen.findByText(/certifies a different key than the one released with it/);
    expect(screen.getByText("This till holds no stamp key: the cloud stamps its invoices.")).toBeTruthy();
    cleanup();
    await show(() => key.certificatePem);
    fireEvent.click(screen.getByText("Activate stamping on this device"));
    await screen.findByText(/Stamping is active on this till \(ICV 0\)/);
    await waitFor(() => expect(screen.getByText("This till holds its stamp key and signs its own invoices.")).toBeTruthy());
  });
});
