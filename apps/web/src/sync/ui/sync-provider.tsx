// Runs one sync session for the open database of the signed-in shop, and stops
// it on sign-out, on a switch of shop and when the database closes.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { storedAttestations } from "../../cloud/attestations";
import { cloudBaseUrl } from "../../cloud/base-url";
import { loadInstallationId } from "../../cloud/installation-id";
import { useSession } from "../../cloud/session/session-provider";
import { browserStores } from "../../cloud/storage";
import type { ReplicaHandle } from "../../local-db/shop-replicas";
import type { SyncStatus } from "../engine/status";
import { startSyncSession, type SyncSession, type SyncSessionOptions } from "../engine/sync-session";
import type { HubRoute } from "../transport";
import { useBrowserOnline } from "./browser-online";
import { DETACHED, SyncActionsContext, SyncRevisionContext, SyncViewContext, type SyncActions, type SyncView } from "./sync-context";

export interface SyncProviderProps {
  /** The open database of the signed-in shop, or null while there is none. */
  shop: { tenantId: string; handle: ReplicaHandle } | null;
  realtime?: boolean;
  /** The lockout minutes of the cached offline sign-in policy, for the sweep of old sign-in attempts. */
  readLockoutMinutes?: () => Promise<number | null>;
  /** The paired LAN hub's route, loaded anew for each request that needs it; keep it stable. */
  hub?: () => Promise<HubRoute | null>;
  /** Test seam: how a session is started. */
  start?: (options: SyncSessionOptions) => SyncSession;
  children: ReactNode;
}

const platformFetch: SyncSessionOptions["fetch"] = (input, init) => globalThis.fetch(input, init);

export function SyncProvider({ shop, realtime = true, readLockoutMinutes, hub, start = startSyncSession, children }: SyncProviderProps) {
  const { state, client, reportDeviceRevoked } = useSession();
  const online = useBrowserOnline();
  const [session, setSession] = useState<SyncSession | null>(null);
  const [status, setStatus] = useState<SyncStatus | null>(null);
  const [realtimeConnected, setRealtimeConnected] = useState(false);
  const token = state.tokens?.accessToken ?? null;
  const tokenRef = useRef(token);
  tokenRef.current = token;

  const signedIn = state.status === "ready" && token !== null;
  const tenantId = signedIn && shop && shop.tenantId === state.tenantId ? shop.tenantId : null;
  const driver = tenantId ? shop!.handle.driver : null;
  const stores = useMemo(() => browserStores(), []);
  const installation = useMemo(() => loadInstallationId(stores.local), [stores]);
  const deviceUid = state.deviceId ?? installation;

  useEffect(() => {
    if (!driver || !tenantId) return;
    const started = start({
      driver,
      tenantId,
      deviceUid,
      baseUrl: cloudBaseUrl(),
      fetch: platformFetch,
      getAccessToken: () => tokenRef.current,
      refresh: () => client.refreshSession(),
      attestationTokens: () => storedAttestations(stores.local),
      onDeviceRevoked: () => void reportDeviceRevoked(),
      realtime,
      readLockoutMinutes,
      hub,
      events: window,
      isHidden: () => document.visibilityState === "hidden",
    });
    setSession(started);
    setStatus(started.engine.getStatus());
    const unsubscribe = started.engine.subscribe(setStatus);
    const unwatch = started.onRealtimeChange(() => setRealtimeConnected(started.realtimeConnected()));
    return () => {
      unsubscribe();
      unwatch();
      started.stop();
      setSession(null);
      setStatus(null);
      setRealtimeConnected(false);
    };
  }, [driver, tenantId, deviceUid, realtime, readLockoutMinutes, hub, start, client, reportDeviceRevoked, stores]);

  // A new access token lifts a block set by a refused session.
  useEffect(() => {
    if (!session || !token || session.engine.getStatus().phase !== "blocked") return;
    session.engine.resume();
    void session.engine.sync("manual");
  }, [session, token]);

  // Only a database held in memory is lost with the page; an unknown mode raises no alarm.
  const durable = shop?.handle.storage.mode !== "memory";
  const view = useMemo<SyncView>(
    () =>
      session && status
        ? { status, attached: true, realtimeConnected: realtimeConnected && online, durable }
        : { ...DETACHED, durable },
    [session, status, realtimeConnected, online, durable],
  );
  const actions = useMemo<SyncActions>(
    () => ({
      syncNow: () => {
        if (!session) return;
        session.engine.resume();
        void session.engine.sync("manual");
      },
      notifyLocalChange: () => {
        if (!session) return;
        void session.engine.refreshPending().then(() => session.engine.sync("local"));
      },
      reportReplicaFailure: (failure) => session?.reportReplicaFailure(failure),
      dismissClash: (id) => {
        session?.engine.dismissClash(id).catch((error: unknown) => console.error("[wendrilo] a clash could not be dismissed:", error));
      },
    }),
    [session],
  );

  return (
    <SyncActionsContext.Provider value={actions}>
      <SyncRevisionContext.Provider value={view.status.revision}>
        <SyncViewContext.Provider value={view}>{children}</SyncViewContext.Provider>
      </SyncRevisionContext.Provider>
    </SyncActionsContext.Provider>
  );
}
