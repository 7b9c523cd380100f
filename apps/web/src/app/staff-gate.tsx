import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../cloud/session/session-provider";
import { readShopFacts } from "../cloud/shop-facts";
import { StatusBanner } from "../cloud/status/status-banner";
import { browserStores } from "../cloud/storage";
import { useCashierLanguage } from "../i18n/language-provider";
import { readMeta, writeMeta } from "../local-db/meta";
import { createInertOfflineLock } from "../staff/offline/offline-lock";
import { OfflineLockContext } from "../staff/offline/offline-lock-context";
import { landingRoute } from "../staff/landing";
import { registerStaffSessionEnd } from "../staff/offline/session-end";
import { refreshSignInSettings } from "../staff/offline/settings-cache";
import { OfflineSignInMark } from "../staff/offline/ui/pin-pad";
import { SyncBadge } from "../sync/ui/sync-badge";
import { useSyncStatus } from "../sync/ui/sync-context";
import { StorageStopPanel } from "./gates/storage-stop-panel";
import { LockScreen } from "./lock/lock-screen";
import { navigate } from "./routes/navigate";
import { parseRoute } from "./routes/path";
import { useRoute } from "./routes/use-route";
import type { AppServices } from "./services";
import { Shell } from "./shell/shell";
import { useShop } from "./shop/shop-context";

// The cloud's own default, for a staff member signed in before this page was loaded.
const DEFAULT_IDLE_MINUTES = 15;

export function StaffGate({ services }: { services: AppServices }) {
  const [idleMinutes, setIdleMinutes] = useState(DEFAULT_IDLE_MINUTES);
  const [signedInOffline, setSignedInOffline] = useState(false);
  const { i18n } = useTranslation();
  const session = useSession();
  const { state, signOutStaff, client } = session;
  const offlineLock = useMemo(() => services.offlineLock ?? createInertOfflineLock(), [services.offlineLock]);
  // Stable, so the idle watch is not started again on every drawing of the shell.
  const lock = useCallback(() => void signOutStaff(), [signOutStaff]);
  const { handle, tenantId, deviceId } = useShop();
  const { status } = useSyncStatus();
  const { route, tab } = useRoute();
  const { setStore, onStaffPicked } = useCashierLanguage();
  const banner: ReactNode = <StatusBanner language={i18n.language} />;

  // Each staff member's language is kept in the shop's own database.
  useEffect(() => {
    setStore({ read: (key) => readMeta(handle.driver, key), write: (key, value) => writeMeta(handle.driver, key, value) });
    return () => setStore(null);
  }, [handle, setStore]);
  const staffUid = state.staff?.uid ?? null;
  useEffect(() => {
    if (staffUid) void onStaffPicked(staffUid);
  }, [staffUid, handle, onStaffPicked]);
  // A cashier signing in at home is taken to the till; any other route asked for stays.
  const staffRole = state.staff?.role ?? null;
  useEffect(() => {
    if (!staffUid || parseRoute(window.location.pathname).route !== "home") return;
    const landing = landingRoute(staffRole);
    if (landing !== "home") navigate(landing);
  }, [staffUid, staffRole]);

  // Staff sessions end in the shop's own database, offline ones included.
  const { registerStaffSessionEnd: register } = session;
  useEffect(
    () => registerStaffSessionEnd({ registerStaffSessionEnd: register }, { lock: offlineLock, replica: () => handle.driver, deviceUid: () => deviceId }),
    [register, offlineLock, handle, deviceId],
  );
  // The sign-in settings become the device's offline policy whenever they arrive; while someone is in
  // offline, each sync that reached the server asks again, and an answer ends the offline mark.
  const reached = signedInOffline ? status.lastSyncedAt : null;
  useEffect(() => {
    if (!staffUid) return;
    let live = true;
    const staffList = async () => (await client.branches.staff()).staff.map((s) => s.staffUid);
    void refreshSignInSettings(() => client.staffAuth.settings(), { lock: offlineLock, replica: handle.driver, tenantUid: tenantId }, staffList).then(
      (settings) => live && settings && setSignedInOffline(false),
    );
    return () => {
      live = false;
    };
  }, [staffUid, reached, client, offlineLock, handle, tenantId]);
  const signedIn = useCallback((idle: number, offline: boolean) => {
    setIdleMinutes(idle);
    setSignedInOffline(offline);
  }, []);

  if (!state.staff) {
    if (handle.storage.mode === "memory") return <StorageStopPanel storage={handle.storage} onReload={() => window.location.reload()} />;
    return <LockScreen banner={banner} offlineLock={offlineLock} onSignedIn={signedIn} />;
  }
  return (
    <OfflineLockContext.Provider value={offlineLock}>
      <Shell
        route={route}
        tab={tab}
        staff={state.staff}
        shopName={readShopFacts(browserStores().local, tenantId)?.name ?? null}
        screens={services.screens}
        banner={banner}
        syncBadge={
          <>
            <OfflineSignInMark offline={signedInOffline} />
            <SyncBadge />
          </>
        }
        idleMinutes={idleMinutes}
        onLock={lock}
      />
    </OfflineLockContext.Provider>
  );
}
