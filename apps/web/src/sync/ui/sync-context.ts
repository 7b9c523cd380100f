// What the screens see of the shop's sync: the status and the few things they may ask.
import { createContext, useContext } from "react";
import type { ReplicaFailure } from "../../local-db/failure";
import { initialStatus, type SyncStatus } from "../engine/status";

export interface SyncView {
  status: SyncStatus;
  /** An engine runs for the open shop database. */
  attached: boolean;
  /** The realtime socket is connected and the browser online. */
  realtimeConnected: boolean;
  /** The shop database is kept on disk. */
  durable: boolean;
}

export interface SyncActions {
  /** Leaves "blocked" and runs a cycle now. */
  syncNow(): void;
  /** A local write happened: recount, then run a cycle. */
  notifyLocalChange(): void;
  reportReplicaFailure(failure: ReplicaFailure): void;
  /** Removes a key clash from the status once someone has seen to it. */
  dismissClash(id: string): void;
}

const ignore = () => undefined;

export const DETACHED: SyncView = { status: initialStatus(true), attached: false, realtimeConnected: false, durable: true };
export const NO_ACTIONS: SyncActions = { syncNow: ignore, notifyLocalChange: ignore, reportReplicaFailure: ignore, dismissClash: ignore };

export const SyncViewContext = createContext<SyncView>(DETACHED);
export const SyncActionsContext = createContext<SyncActions>(NO_ACTIONS);
export const SyncRevisionContext = createContext(0);

export const useSyncStatus = (): SyncView => useContext(SyncViewContext);
/** Only the revision: screens that reread after pulled changes re-render on nothing else. */
export const useSyncRevision = (): number => useContext(SyncRevisionContext);
export const useSyncActions = (): SyncActions => useContext(SyncActionsContext);
export const useSyncNow = () => useSyncActions().syncNow;
export const useNotifyLocalChange = () => useSyncActions().notifyLocalChange;
export const useReportReplicaFailure = () => useSyncActions().reportReplicaFailure;
