import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { storedAttestations } from "../../cloud/attestations";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { logWarning } from "../../common/log";
import { usePrintTexts } from "../../i18n/language-provider";
import { useHostRuntime } from "../../platform/runtime-context";
import { receiptPrinterFor } from "../../receipts/host-receipt-printer";
import { readPrinterChoice } from "../../receipts/printer-choice";
import { paperWidthMm, readReceiptSettings } from "../../receipts/receipt-settings";
import { readStoreSettings } from "../../receipts/store-settings";
import type { Currency } from "../../common/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { createShiftsController } from "../../shifts/shifts-controller";
import { mayCloseShift, mayOpenShift } from "../../staff/shifts";
import { useNotifyLocalChange, useSyncRevision } from "../../sync/ui/sync-context";
import { shiftReportTexts } from "./report-texts";
import { ShiftsView } from "./shifts-view";

type Setup = { currency: Currency; paperWidthMm: number } | "unknown" | "failed";

// The shifts route: this till's shop, signed-in staff member and printer, handed to the shifts controller.
export default function ShiftsScreen() {
  const { t } = useTranslation();
  const print = usePrintTexts();
  const { handle, tenantId, deviceId } = useShop();
  const { state: session } = useSession();
  const { runtime } = useHostRuntime();
  const notifyLocalChange = useNotifyLocalChange();
  const revision = useSyncRevision();
  const stores = useMemo(() => browserStores(), []);
  const [setup, setSetup] = useState<Setup | null>(null);
  const country = readShopFacts(stores.local, tenantId)?.country ?? null;

  useEffect(() => {
    let live = true;
    Promise.all([loadShopSettings(handle.driver, tenantId, country), readStoreSettings(handle.driver, tenantId)]).then(
      ([settings, values]) =>
        live && setSetup(settings ? { currency: settings.currency, paperWidthMm: paperWidthMm(readReceiptSettings(values).paper) } : "unknown"),
      (error: unknown) => {
        logWarning("the shifts screen could not read the shop's settings", error);
        if (live) setSetup("failed");
      },
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, country]);

  const staff = session.staff;
  const staffUid = staff?.uid ?? null;
  const role = staff?.role ?? null;
  const controller = useMemo(() => {
    if (setup === null || typeof setup !== "object") return null;
    const texts = shiftReportTexts(print.t);
    return createShiftsController({
      context: { db: handle.driver, tenantId, deviceId, staffUid, currency: setup.currency, now: () => new Date(), newId: () => newUlid() },
      staff: staffUid ? { uid: staffUid, role } : null,
      attestations: () => storedAttestations(stores.local),
      recordExpense: (expense) => handle.repo.recordExpense(expense),
      printer: runtime ? receiptPrinterFor(runtime) : null,
      paperWidthMm: setup.paperWidthMm,
      presentation: async () => ({
        storeName: readShopFacts(stores.local, tenantId)?.name ?? "",
        storeSettings: await readStoreSettings(handle.driver, tenantId),
        country,
        locale: print.locale,
        texts,
      }),
      onLocalChange: notifyLocalChange,
    });
  }, [setup, handle, tenantId, deviceId, staffUid, role, stores, runtime, country, print, notifyLocalChange]);

  useEffect(() => () => controller?.dispose(), [controller]);
  // While this screen holds the shop database, the report goes to the receipt printer chosen in it.
  useEffect(() => runtime?.currentPrinter.register(() => readPrinterChoice(handle.driver)), [runtime, handle]);
  // Documents pulled from other tills change the figures: read them again.
  useEffect(() => {
    if (revision > 0) void controller?.refresh();
  }, [revision, controller]);

  if (setup === "unknown") return <p role="alert">{t("shifts.unavailable")}</p>;
  if (setup === "failed") return <p role="alert">{t("shifts.loadFailed")}</p>;
  if (!controller) return <p role="status">{t("app.loading")}</p>;
  return (
    <ShiftsView
      controller={controller}
      signedIn={staffUid !== null}
      mayOpen={mayOpenShift(role, tenantId)}
      mayClose={mayCloseShift(role, tenantId)}
    />
  );
}
