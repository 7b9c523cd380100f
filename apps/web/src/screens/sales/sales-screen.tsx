import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { StorageStopSection } from "../../app/gates/storage-stop-panel";
import { useShop } from "../../app/shop/shop-context";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { createRestaurantRepository } from "../../restaurant/restaurant-repository";
import { settleTableSale } from "../../restaurant/till-settling";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { createPostSale, type SaleRecord } from "../../sales/posting/post-sale";
import { donationPartnerOf } from "../../sales/posting/sale-request-of";
import type { SellingDeps } from "../../sales/selling-controller";
import type { PostSale } from "../../sales/selling-state";
import { loadShopSettings } from "../../sales/selling-reads";
import type { ShopSettings } from "../../sales/shop-settings";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { useNotifyLocalChange } from "../../sync/ui/sync-context";
import { attestedNow } from "./attested";
import { useHostRuntime } from "../../platform/runtime-context";
import { readReceiptBranch } from "../../receipts/receipt-branch";
import { SellingWithReceipts } from "./selling-with-receipts";
import { VatStop } from "./vat-stop";
import { readStoreSettings } from "../../receipts/store-settings";
import { salesEInvoicing } from "../../zatca/e-invoicing-wiring";
import { taxSettingsOf } from "../../zatca/sale-request";
import type { SoldView } from "./selling-view";

type Setup = { settings: ShopSettings; branchUid: string; vatNumber: string } | "unknown" | "failed";

const describe = (sale: SaleRecord): SoldView => ({ invoiceNumber: sale.receipt.invoiceNumber, changeDue: sale.changeDue });

// The point of sale: the shop's selling settings and this device's branch, then the selling session.
export default function SalesScreen() {
  const { t, i18n } = useTranslation();
  const { handle, tenantId, deviceId, orderLinks, lastSale } = useShop();
  const { state, client } = useSession();
  const { runtime } = useHostRuntime();
  const notifyLocalChange = useNotifyLocalChange();
  const stores = useMemo(() => browserStores(), []);
  const [setup, setSetup] = useState<Setup | null>(null);

  useEffect(() => {
    let live = true;
    const country = readShopFacts(stores.local, tenantId)?.country ?? null;
    Promise.all([loadShopSettings(handle.driver, tenantId, country), handle.repo.deviceBranch(), readStoreSettings(handle.driver, tenantId)]).then(
      ([settings, branchUid, values]) => live && setSetup(settings ? { settings, branchUid, vatNumber: values.get("store.tax_number")?.trim() ?? "" } : "unknown"),
      (error: unknown) => {
        logWarning("the selling screen could not read the shop's settings", error);
        if (live) setSetup("failed");
      },
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, stores]);

  const staffUid = state.staff?.uid ?? null;
  const staffRole = state.staff?.role ?? null;
  const staff = useMemo(() => (staffUid ? { uid: staffUid, role: staffRole } : null), [staffUid, staffRole]);
  const charity = setup && typeof setup === "object" ? (setup.settings.donation ?? null) : null;
  const language = i18n.language;
  const saudi = setup && typeof setup === "object" && setup.settings.country === "SA" ? setup : null;
  const currency = setup && typeof setup === "object" ? setup.settings.currency : null;
  const postSale = useMemo<PostSale<SaleRecord>>(() => {
    const eInvoicing = saudi
      ? salesEInvoicing({
          db: handle.driver,
          tenantId,
          deviceId,
          branchUid: saudi.branchUid,
          tax: taxSettingsOf(saudi.settings),
          client,
          shopName: () => readShopFacts(stores.local, tenantId)?.name ?? "",
        })
      : undefined;
    const post = createPostSale({
      db: handle.driver,
      repository: handle.repo,
      shiftUid: () => currentShiftUid({ db: handle.driver, tenantId, deviceId }),
      donationPartner: () => donationPartnerOf(charity, language),
      onlineOrders: orderLinks,
      ...(currency ? { settleTableOrder: settleTableSale(createRestaurantRepository({ driver: handle.driver, tenantId, deviceId, currency })) } : {}),
      eInvoicing,
    });
    // A recorded sale waits in the outbox: tell sync at once rather than at its next round.
    return async (handoff) => {
      const outcome = await post(handoff);
      if (outcome.status === "posted") notifyLocalChange();
      return outcome;
    };
  }, [handle, tenantId, deviceId, orderLinks, notifyLocalChange, charity, language, saudi, currency, client, stores]);

  const onlineInbox = useMemo(() => () => client.orders.inbox().then((answer) => answer.orders), [client]);

  const deps = useMemo<SellingDeps<SaleRecord> | null>(
    () =>
      setup && typeof setup === "object"
        ? {
            db: handle.driver,
            tenantId,
            branchUid: setup.branchUid,
            deviceUid: deviceId,
            settings: setup.settings,
            stock: handle.repo,
            language: i18n.language,
            staff,
            attested: (uid) => attestedNow(stores.local, tenantId, uid),
            postSale,
          }
        : null,
    [setup, handle, tenantId, deviceId, i18n.language, staff, stores, postSale],
  );

  if (handle.storage.mode === "memory") return <StorageStopSection storage={handle.storage} onReload={() => window.location.reload()} />;
  if (setup === "unknown") return <p role="alert">{t("sales.unavailable")}</p>;
  if (setup === "failed") return <p role="alert">{t("errors.loadFailed")}</p>;
  if (saudi && saudi.vatNumber === "") return <VatStop />;
  if (!deps || !runtime) return <p role="status">{t("app.loading")}</p>;
  const printing = {
    db: handle.driver,
    tenantId,
    branchUid: deps.branchUid,
    deviceUid: deviceId,
    staffUid,
    cashierName: state.staff?.name ?? null,
    storeName: readShopFacts(stores.local, tenantId)?.name ?? "",
    country: deps.settings.country,
    taxRatePercent: deps.settings.tax.ratePercent,
    taxInclusive: deps.settings.tax.inclusive,
    readBranch: (locale: string) => readReceiptBranch(handle.driver, tenantId, deps.branchUid, locale),
    lastSale,
  };
  return <SellingWithReceipts deps={deps} describe={describe} runtime={runtime} printing={printing} onlineInbox={onlineInbox} />;
}
