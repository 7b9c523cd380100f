// Settings: the sections the signed-in staff member's role allows, each built over this till's shop.
import { useMemo, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { liveBranches } from "../../app/shop/branches";
import { useShop } from "../../app/shop/shop-context";
import { loadInstallationId } from "../../cloud/installation-id";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { settingsEta } from "../../eta/settings-wiring";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { localDate } from "../../common/local-date";
import { useHostRuntime } from "../../platform/runtime-context";
import { loadLanHubPort, readHubStatus } from "../../lan/lan-hub-port";
import { can } from "../../staff/can";
import { roleGrants } from "../../staff/roles";
import { createDevicesController } from "../../receipts/devices-controller";
import { paperWidthMm, readReceiptSettings } from "../../receipts/receipt-settings";
import { createReceiptSettingsController } from "../../receipts/receipt-settings-controller";
import { readStoreSettings } from "../../receipts/store-settings";
import { listStaffMembers, saveStaffMember } from "../../staff/members/staff-members";
import { owedNow, recordPayment, setPayTerms } from "../../staff/payroll/payroll";
import { useOfflineLock } from "../../staff/offline/offline-lock-context";
import { createStaffAuthController } from "../../staff/auth-settings/staff-auth-controller";
import { staffRights } from "../../staff/rights";
import { useNotifyLocalChange, useSyncStatus } from "../../sync/ui/sync-context";
import { AboutSection, type AboutFacts } from "./about-section";
import { AccountSection } from "./account-section";
import { createActivityModel } from "./activity-controller";
import { ActivitySection } from "./activity-section";
import { CashierScreenSection } from "./cashier-screen-section";
import { DISPLAY_WINDOW_FEATURES, DISPLAY_WINDOW_NAME } from "./customer-display-switch";
import { readDisplaySwitch, writeDisplaySwitch } from "../../customer-display/device-switch";
import { copyText } from "./copy-text";
import { readCashierPreferences, writeCashierPreferences } from "./cashier-preferences";
import { DevicesSection } from "./devices-section";
import { EInvoicingPanel } from "./e-invoicing-panel";
import { EtaSection } from "./eta-section";
import { LanguageSection } from "./language-section";
import { LanSection } from "./lan/lan-section";
import { PayrollSection, type PayrollModel } from "./payroll-section";
import { ReceiptSection } from "./receipt-section";
import { readScaleLayouts, saveScaleLayouts } from "./scale-controller";
import { ScaleSection } from "./scale-section";
import { settingsSections, type SectionName } from "./sections";
import { SettingsFrame } from "./settings-frame";
import { StaffAuthSection } from "./staff-auth-section";
import { StaffSection } from "./staff-section";
import { createStoreController } from "./store-controller";
import { StoreSection } from "./store-section";
import { mainBranchChoice } from "./main-branch";
import { useWriteGuard } from "../../app/use-staff-rights";
import { guardWrites } from "../../staff/guard";
import { PageHeader } from "@wendrilo/ui";

const VERSION = (import.meta.env.VITE_WENDRILO_VERSION as string | undefined) ?? "dev";
const lanPort = () => loadLanHubPort();
const lanStatus = () => readHubStatus();

export default function SettingsScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId } = useShop();
  const session = useSession();
  const offlineLock = useOfflineLock();
  const { runtime } = useHostRuntime();
  const sync = useSyncStatus();
  // Read when about opens, without rebuilding every section on each sync.
  const lastSynced = useRef<number | null>(null);
  lastSynced.current = sync.status.lastSyncedAt;
  const notifyLocalChange = useNotifyLocalChange();
  const guard = useWriteGuard();
  const stores = useMemo(() => browserStores(), []);
  const facts = readShopFacts(stores.local, tenantId);
  const country = facts?.country ?? null;
  const currency = country === "SA" ? "SAR" : "EGP";
  const staff = session.state.staff;
  const sections = settingsSections(staff?.role, country, tenantId);

  const models = useMemo(() => {
    const db = handle.driver;
    const now = () => new Date().toISOString();
    const write = { db, tenantId, now, newUid: () => newUlid(), guard };
    // Every write is a local change the sync engine should send.
    const sent = async <T,>(work: Promise<T>): Promise<T> => {
      const result = await work;
      notifyLocalChange();
      return result;
    };
    const branchChoices = async () => {
      const live = await liveBranches(db, tenantId);
      return live.length > 0 ? live : [mainBranchChoice(tenantId)];
    };
    const rights = staffRights(staff, { tenantId });
    const payroll: PayrollModel = {
      currency,
      load: async () => {
        const today = localDate();
        const members = await listStaffMembers(db, tenantId);
        return Promise.all(members.map(async (member) => ({ member, owed: (await owedNow(db, tenantId, member.uid, today))?.amount ?? null })));
      },
      setTerms: (staffUid, terms) => sent(setPayTerms({ ...write, deviceId, actorUid: staff?.uid ?? null, currency }, staffUid, terms)),
      pay: (payment) => sent(recordPayment({ ...write, deviceId, actorUid: staff?.uid ?? null, currency }, payment)),
      today: () => localDate(),
    };
    const activity = createActivityModel({
      ...write,
      actorUid: staff?.uid ?? null,
      rights,
      cloudLog: async () => (await session.client.activity.list({ limit: 50 })).entries,
      deviceId,
      cloudDevices: async () => (await session.client.branches.devices()).devices,
      afterWrite: notifyLocalChange,
    });
    const about = async (): Promise<AboutFacts> => ({
      version: VERSION,
      shopId: tenantId,
      deviceId,
      hardwareId: (await runtime?.platform.hardwareId?.get().catch(() => null)) ?? "",
      installationId: loadInstallationId(stores.local),
      storageMode: handle.storage.mode,
      storageFile: handle.driver.path ?? "",
      lastSync: lastSynced.current === null ? null : new Date(lastSynced.current).toISOString(),
    });
    return {
      store: createStoreController({ ...write, accountCountry: country }),
      staff: {
        load: async () => ({ members: await listStaffMembers(db, tenantId), branches: await branchChoices() }),
        save: (uid: string | null, form: Parameters<typeof saveStaffMember>[2]) => sent(saveStaffMember(write, uid, form)),
      },
      scale: { load: () => readScaleLayouts(db, tenantId), save: (layouts: Parameters<typeof saveScaleLayouts>[1]) => sent(saveScaleLayouts(write, layouts)) },
      // The cashier screen's preferences are this device's settings: the price tier a cart starts with among them.
      cashier: guardWrites({
        load: () => readCashierPreferences(db),
        save: (value: Parameters<typeof writeCashierPreferences>[1]) => writeCashierPreferences(db, value),
        display: guardWrites({
          native: runtime?.kind !== "web",
          read: () => readDisplaySwitch(db),
          write: (on: boolean) => writeDisplaySwitch(db, on),
          openWindow: () => window.open(`${import.meta.env.BASE_URL}display`, DISPLAY_WINDOW_NAME, DISPLAY_WINDOW_FEATURES),
        }, { write: "editSettings" }, guard),
      }, { save: "editSettings" }, guard),
      payroll,
      activity,
      eta: settingsEta(session.client),
      about,
      members: () => listStaffMembers(db, tenantId),
      // The sign-in settings and the printers are the cloud's and the device's: their writes are guarded here.
      staffAuth: guardWrites(createStaffAuthController({
        ports: {
          settings: () => session.client.staffAuth.settings(),
          saveSettings: (body) => session.client.staffAuth.saveSettings(body),
          setPin: (staffUid, pin) => session.client.staffAuth.credentials({ staffUid, method: "pin", secret: pin }),
        },
        lock: offlineLock ?? null,
        replica: db,
        tenantUid: tenantId,
        activeStaffUids: async () => (await session.client.branches.staff()).staff.map((s) => s.staffUid),
      }), { save: "editStaff", setPin: "editStaff" }, guard),
      receipt: runtime
        ? guardWrites(createReceiptSettingsController({
            db,
            tenantId,
            capabilities: runtime.capabilities,
            printerPort: runtime.platform.printer,
            currentPrinter: runtime.currentPrinter,
            now,
            newUid: () => newUlid(),
          }), { save: "editSettings", choosePrinter: "editSettings" }, guard)
        : null,
      devices: runtime
        ? guardWrites(createDevicesController({
            db,
            tenantId,
            rawPrinting: runtime.capabilities.rawPrinting,
            printerPort: runtime.platform.printer,
            currentPrinter: runtime.currentPrinter,
            paperWidthMm: async () => paperWidthMm(readReceiptSettings(await readStoreSettings(db, tenantId)).paper),
            now: () => new Date(),
          }), { setKitchen: "editSettings" }, guard)
        : null,
    };
  }, [handle, tenantId, deviceId, staff, country, currency, session.client, runtime, notifyLocalChange, stores, offlineLock, guard]);

  const render = (name: SectionName): ReactNode => {
    switch (name) {
      case "store":
        return <StoreSection controller={models.store} onSaved={notifyLocalChange} />;
      case "language":
        return <LanguageSection />;
      case "receipt":
        return models.receipt ? <ReceiptSection controller={models.receipt} currency={currency} /> : <p role="status">{t("app.loading")}</p>;
      case "devices":
        return models.devices ? <DevicesSection controller={models.devices} /> : <p role="status">{t("app.loading")}</p>;
      case "staff":
        return <StaffSection model={models.staff} />;
      case "staff-auth":
        return <StaffAuthSection controller={models.staffAuth} members={models.members} />;
      case "scale":
        return <ScaleSection model={models.scale} />;
      case "cashier-screen":
        return <CashierScreenSection model={models.cashier} />;
      case "activity":
        return <ActivitySection model={models.activity} />;
      case "payroll":
        return <PayrollSection model={models.payroll} />;
      case "account":
        return <AccountSection shopName={facts?.name ?? null} tenantId={tenantId} />;
      case "about":
        return (
          <>
            <AboutSection load={models.about} copy={copyText} />
            <LanSection
              loadPort={lanPort}
              readStatus={lanStatus}
              deviceUid={deviceId || loadInstallationId(stores.local)}
              readOnlyReason={can(roleGrants(staff?.role), "settings:write", { tenantId }) ? null : t("settings.notPermittedText")}
            />
          </>
        );
      case "zatca":
        return <EInvoicingPanel country={country} />;
      case "eta":
        return <EtaSection controller={models.eta} />;
    }
  };

  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.settings")} />
      <SettingsFrame sections={sections} render={render} />
    </section>
  );
}
