// The cloud's notices that other devices changed the shop, over a socket on
// "/ws". The socket client is loaded only when a till first connects.
import { trimTrailingSlashes } from "../../cloud/base-url";
import { realScheduler, type Scheduler } from "./scheduler";

export const REALTIME_PATH = "/ws";

/** Socket events that are the client's own, not notices of the cloud. */
const OWN_EVENTS = new Set([
  "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener", "ping", "pong", "realtime:ready",
]);

export interface RealtimeOptions {
  baseUrl: string;
  getToken: () => string | null;
  tenantId: string;
  deviceUid: string;
  onConnectedChange: (connected: boolean) => void;
  /** A notice arrived, or the socket connected: time for a cycle. */
  onNotice: () => void;
  onDeviceRevoked: () => void;
  /** Test seam; the socket client package by default. */
  loadClient?: () => Promise<typeof import("socket.io-client")>;
  scheduler?: Scheduler;
}

export interface RealtimeConnection {
  disconnect(): void;
}

/** Connects when a bearer token is at hand; null otherwise. */
export function connectRealtime(options: RealtimeOptions): RealtimeConnection | null {
  if (!options.getToken()) return null;
  const scheduler = options.scheduler ?? realScheduler;
  let closed = false;
  let socket: import("socket.io-client").Socket | null = null;
  let reconnectTimer: unknown = null;
  const load = options.loadClient ?? (() => import("socket.io-client"));

  void load().then(({ io }) => {
    if (closed) return;
    const live = io(trimTrailingSlashes(options.baseUrl), {
      path: REALTIME_PATH,
      transports: ["websocket"],
      // Read at every (re)connection, so a refreshed token is used.
      auth: (give) => give({ token: options.getToken(), tenantId: options.tenantId, deviceUid: options.deviceUid }),
      reconnection: true,
      reconnectionDelay: 1000,
      reconnectionDelayMax: 30_000,
      randomizationFactor: 0.5,
    });
    socket = live;
    live.on("connect", () => {
      options.onConnectedChange(true);
      options.onNotice();
    });
    live.on("disconnect", (reason) => {
      options.onConnectedChange(false);
      // The client does not reconnect by itself after the server closed the socket.
      if (reason === "io server disconnect" && !closed) {
        reconnectTimer = scheduler.setTimeout(() => {
          if (!closed) live.connect();
        }, 1000);
      }
    });
    live.on("connect_error", (error) => {
      options.onConnectedChange(false);
      if (error.message === "device_revoked") options.onDeviceRevoked();
    });
    live.onAny((event: string) => {
      if (!OWN_EVENTS.has(event)) options.onNotice();
    });
  }, (error: unknown) => console.error("[wendrilo] the realtime client could not be loaded:", error));

  return {
    disconnect() {
      closed = true;
      scheduler.clearTimeout(reconnectTimer);
      socket?.disconnect();
      options.onConnectedChange(false);
    },
  };
}
