// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import ar from "../../i18n/bundles/ar/receipts.json";
import en from "../../i18n/bundles/en/receipts.json";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import type { StatementDriver } from "../../local-db/statement-driver";
import { NO_CAPABILITIES } from "../../platform/capabilities";
import { desktopCapabilities } from "../../platform/desktop/platform";
import { createCurrentPrinter, type CurrentPrinter } from "../../platform/receipt-printer";
import { createDevicesController } from "../../receipts/devices-controller";
import { createReceiptSettingsController } from "../../receipts/receipt-settings-controller";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { DevicesSection } from "./devices-section";
import { ReceiptSection } from "./receipt-section";

const ready = await replicaDoorsReady();
const SHOP = "shop-1";

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({
  lng: "en",
  fallbackLng: "ar",
  resources: { ar: { translation: ar }, en: { translation: en } },
  interpolation: { escapeValue: false },
});

afterEach(cleanup);

describe.skipIf(!ready)("the receipt and devices settings", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let current: CurrentPrinter;
  let ids = 0;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await freshShopDatabase(replicas);
    current = createCurrentPrinter();
  });

  function showReceipt(options: { desktop: boolean; printers?: () => Promise<string[]> }) {
    const controller = createReceiptSettingsController({
      db,
      tenantId: SHOP,
      capabilities: options.desktop ? desktopCapabilities(false) : { ...NO_CAPABILITIES, printing: true },
      printerPort: options.printers ? { listPrinters: options.printers } : undefined,
      currentPrinter: current,
      now: () => "2026-03-01T10:00:00.000Z",
      newUid: () => `01JUID${String(++ids).padStart(20, "0")}`,
    });
    return render(
      <I18nextProvider i18n={i18n}>
        <ReceiptSection controller={controller} currency="EGP" />
      </I18nextProvider>,
    );
  }

  const settingRows = () => db.all(`SELECT "key", "value" FROM "store_settings" ORDER BY "key"`);

  it("saves header, paper and both switches together, redraws the preview, and saves the printer at once", async () => {
    showReceipt({ desktop: true, printers: async () => ["Front", "Back"] });
    const header = await screen.findByLabelText("Header message");
    const preview = () => document.querySelector("pre") as HTMLElement;
    expect(preview().dataset.columns).toBe("48");
    fireEvent.change(header, { target: { value: "Welcome back" } });
    fireEvent.change(screen.getByLabelText("Paper"), { target: { value: "58" } });
    fireEvent.click(screen.getByLabelText("Print automatically after a sale"));
    expect(preview().textContent).toContain("Welcome back");
    expect(preview().dataset.columns).toBe("32");
    expect(await settingRows()).toEqual([]);

    fireEvent.change(screen.getByLabelText("Receipt printer"), { target: { value: "Back" } });
    await waitFor(async () => expect(await current.resolve()).toBe("Back"));
    expect(screen.getByText(/Stays on this terminal/)).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Saved.");
    expect(await settingRows()).toEqual([
      { key: "receipt.auto_print", value: "1" },
      { key: "receipt.footer", value: "" },
      { key: "receipt.header", value: "Welcome back" },
      { key: "receipt.open_drawer", value: "1" },
      { key: "receipt.paper", value: "58" },
    ]);
    cleanup();
    // Once the screen is gone, jobs go to the default printer again.
    expect(await current.resolve()).toBeNull();
  });

  it("disables the printer and the drawer in a browser and says why", async () => {
    await insertRows(db, SHOP, "store_settings", [{ uid: "p", key: "receipt.paper", value: "A4" }]);
    showReceipt({ desktop: false });
    const printer = (await screen.findByLabelText("Receipt printer")) as HTMLSelectElement;
    expect(printer.disabled).toBe(true);
    expect(screen.getByText("Choosing a printer is available in the desktop app only.")).toBeTruthy();
    expect((screen.getByLabelText("Open the drawer on a cash sale") as HTMLInputElement).disabled).toBe(true);
    expect(screen.getByText("This host has no drawer — a browser cannot pulse one.")).toBeTruthy();
    expect((screen.getByLabelText("Paper") as HTMLSelectElement).value).toBe("A4");
  });

  it("shows a stored printer the machine no longer lists as none, and says a failed listing leaves receipts on screen", async () => {
    await db.run(`INSERT INTO "meta" ("key", "value") VALUES ('receipt.printer', 'Gone')`);
    showReceipt({ desktop: true, printers: () => Promise.reject(new Error("no cups")) });
    const printer = (await screen.findByLabelText("Receipt printer")) as HTMLSelectElement;
    expect(printer.value).toBe("");
    expect(screen.queryByText("Choosing a printer is available in the desktop app only.")).toBeNull();
    expect(screen.getByText(/could not be read: receipts are shown on screen/)).toBeTruthy();
  });

  it("sets a station's kitchen printer and prints a test page on the receipt printer", async () => {
    await insertRows(db, SHOP, "kitchen_stations", [{ uid: "s-grill", name: "Grill" }]);
    const sent: [string, string | null][] = [];
    const port = {
      listPrinters: async () => ["Kitchen", "Front"],
      print: async (_bytes: Uint8Array, name: string | null = null) => void sent.push(["print", name]),
      openDrawer: async (name: string | null = null) => void sent.push(["drawer", name]),
    };
    current.register(async () => "Front");
    const controller = createDevicesController({
      db,
      tenantId: SHOP,
      rawPrinting: true,
      printerPort: port,
      currentPrinter: current,
      paperWidthMm: async () => 80,
      now: () => new Date("2026-03-01T10:00:00Z"),
    });
    render(
      <I18nextProvider i18n={i18n}>
        <DevicesSection controller={controller} />
      </I18nextProvider>,
    );
    fireEvent.change(await screen.findByLabelText("Printer of Grill"), { target: { value: "Kitchen" } });
    await waitFor(async () =>
      expect(await db.all(`SELECT "key", "value" FROM "meta" WHERE "key" LIKE 'kitchen.%'`)).toEqual([{ key: "kitchen.station.s-grill.printer", value: "Kitchen" }]),
    );
    await screen.findByText("Done.");
    fireEvent.click(screen.getByRole("button", { name: "Print a test page" }));
    await waitFor(() => expect(sent).toEqual([["print", "Front"]]));
    await waitFor(() => expect((screen.getByRole("button", { name: "Open the drawer" }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Open the drawer" }));
    await waitFor(() => expect(sent).toEqual([["print", "Front"], ["drawer", "Front"]]));
  });
});

describe("the receipts texts", () => {
  it("has every English key in Arabic too", () => {
    const keys = (bundle: object, prefix = ""): string[] =>
      Object.entries(bundle).flatMap(([key, value]) =>
        typeof value === "object" && value !== null ? keys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
      );
    expect(keys(ar).sort()).toEqual(keys(en).sort());
  });
});
