// @vitest-environment happy-dom
import { cleanup, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import en from "../../i18n/bundles/en/zatca.json";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { StatementDriver } from "../../local-db/statement-driver";
import { insertRows } from "../../local-db/testing/shop-fixture";
import { writeStoreSettings } from "../../receipts/store-settings";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { DEVICE, SHOP, zatcaShop } from "../../zatca/testing/zatca-shop";

// The screen's surroundings: this shop's database, no signed-in staff, no host runtime yet.
let shopDb: StatementDriver;
vi.mock("../../app/shop/shop-context", () => ({
  useShop: () => ({ tenantId: SHOP, deviceId: DEVICE, handle: { driver: shopDb, repo: createShopRepository(shopDb, { tenantId: SHOP, deviceId: DEVICE }), storage: { mode: "file" } } }),
}));
vi.mock("../../cloud/session/session-provider", () => ({ useSession: () => ({ state: { staff: null }, client: {} }) }));
vi.mock("../../platform/runtime-context", () => ({ useHostRuntime: () => ({ runtime: null }) }));
vi.mock("../../sync/ui/sync-context", () => ({ useNotifyLocalChange: () => () => {} }));
const { default: SalesScreen } = await import("./sales-screen");

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({ lng: "en", resources: { en: { translation: { ...en, app: { loading: "Loading" } } } }, interpolation: { escapeValue: false } });

afterEach(cleanup);

describe.skipIf(!(await replicaDoorsReady()))("the VAT stop", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  const open = () =>
    render(
      <I18nextProvider i18n={i18n}>
        <SalesScreen />
      </I18nextProvider>,
    );

  it("keeps a Saudi shop without a VAT number from selling until a 15-digit number is saved", async () => {
    shopDb = await zatcaShop(replicas);
    await insertRows(shopDb, SHOP, "store_settings", [{ uid: "c", key: "store.country", value: "SA" }]);
    open();
    expect((await screen.findByRole("alert")).textContent).toContain("Selling is stopped: this shop cannot issue a lawful invoice");
    cleanup();

    await writeStoreSettings(shopDb, [["store.tax_number", "300000000000003"]], { tenantId: SHOP, now: new Date().toISOString(), newUid: () => "vat-row" });
    open();
    // The database answers in the order it is asked: once this answers, the screen has read its settings.
    await shopDb.get(`SELECT 1`);
    await new Promise((settled) => setTimeout(settled, 50));
    expect(screen.getByText("Loading")).toBeTruthy();
    expect(screen.queryByText(/Selling is stopped/)).toBeNull();
  });
});
