// Settings: the receipt and the devices of this till.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { useHostRuntime } from "../../platform/runtime-context";
import { createDevicesController } from "../../receipts/devices-controller";
import { paperWidthMm, readReceiptSettings } from "../../receipts/receipt-settings";
import { createReceiptSettingsController } from "../../receipts/receipt-settings-controller";
import { readStoreSettings } from "../../receipts/store-settings";
import { DevicesSection } from "./devices-section";
import { EInvoicingPanel } from "./e-invoicing-panel";
import { ReceiptSection } from "./receipt-section";

export default function SettingsScreen() {
  const { t } = useTranslation();
  const { handle, tenantId } = useShop();
  const { runtime } = useHostRuntime();
  const stores = useMemo(() => browserStores(), []);
  const country = readShopFacts(stores.local, tenantId)?.country ?? null;
  const currency = country === "SA" ? "SAR" : "EGP";

  const controllers = useMemo(() => {
    if (!runtime) return null;
    const db = handle.driver;
    const printerPort = runtime.platform.printer;
    return {
      receipt: createReceiptSettingsController({
        db,
        tenantId,
        capabilities: runtime.capabilities,
        printerPort,
        currentPrinter: runtime.currentPrinter,
        now: () => new Date().toISOString(),
        newUid: () => newUlid(),
      }),
      devices: createDevicesController({
        db,
        tenantId,
        rawPrinting: runtime.capabilities.rawPrinting,
        printerPort,
        currentPrinter: runtime.currentPrinter,
        paperWidthMm: async () => paperWidthMm(readReceiptSettings(await readStoreSettings(db, tenantId)).paper),
        now: () => new Date(),
      }),
    };
  }, [runtime, handle, tenantId]);

  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.settings")}</h1>
      {controllers ? (
        <>
          <ReceiptSection controller={controllers.receipt} currency={currency} />
          <DevicesSection controller={controllers.devices} />
          <EInvoicingPanel country={country} />
        </>
      ) : (
        <p role="status">{t("app.loading")}</p>
      )}
    </section>
  );
}
