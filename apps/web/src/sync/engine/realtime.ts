// The cloud's notices that other devices changed the shop, over a socket on
// "/ws". The socket client is loaded only when a till first connects.
import { trimTrailingSlashes } from "../../cloud/base-url";
import { retryDelay, type BackoffPolicy } from "./backoff";
import { realScheduler, type Scheduler } from "./scheduler";

export const REALTIME_PATH = "/ws";

/** A refused or dropped socket is tried again after one second, doubling to thirty. */
export const REALTIME_BACKOFF: BackoffPolicy = { baseMs: 1000, maxMs: 30_000 };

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
  /** Runs before each new try, so that the try carries a token the cycle may have renewed. */
  beforeRetry: () => Promise<unknown>;
  /** Test seam; the socket client package by default. */
  loadClient?: () => Promise<typeof import("socket.io-client")>;
  scheduler?: Scheduler;
  random?: () => number;
}

export interface RealtimeConnection {
  disconnect(): void;
}

/** Connects when a bearer token is at hand; null otherwise. */
export function connectRealtime(options: RealtimeOptions): RealtimeConnection | null {
  if (!options.getToken()) return null;
  const scheduler = options.scheduler ?? realScheduler;
  const random = options.random ?? Math.random;
  let closed = false;
  let socket: import("socket.io-client").Socket | null = null;
  let retryTimer: unknown = null;
  let failures = 0;
  const load = options.loadClient ?? (() => import("socket.io-client"));

  // One retry at a time, whatever refused or dropped the socket: the client's own reconnection is off, as
  // it gives up for good on a refusal by the cloud (an expired token, an outage behind a proxy).
  const retry = (live: import("socket.io-client").Socket) => {
    if (closed || retryTimer !== null) return;
    failures += 1;
    retryTimer = scheduler.setTimeout(() => {
      void options.beforeRetry().catch(() => undefined).then(() => {
        retryTimer = null;
        if (!closed && !live.connected) live.connect();
      });
    }, retryDelay(failures, random(), REALTIME_BACKOFF));
  };

  void load().then(({ io }) => {
    if (closed) return;
    const live = io(trimTrailingSlashes(options.baseUrl), {
      path: REALTIME_PATH,
      transports: ["websocket"],
      // Read at every (re)connection, so a refreshed token is used.
      auth: (give) => give({ token: options.getToken(), tenantId: options.tenantId, deviceUid: options.deviceUid }),
      reconnection: false,
    });
    socket = live;
    live.on("connect", () => {
      failures = 0;
      options.onConnectedChange(true);
      options.onNotice();
    });
    live.on("disconnect", (reason) => {
      options.onConnectedChange(false);
      if (reason !== "io client disconnect") retry(live);
    });
    live.on("connect_error", (error) => {
      options.onConnectedChange(false);
      if (error.message === "device_revoked") options.onDeviceRevoked();
      else retry(live);
    });
    live.onAny((event: string) => {
      if (!OWN_EVENTS.has(event)) options.onNotice();
    });
  }, (error: unknown) => console.error("[wendrilo] the realtime client could not be loaded:", error));

  return {
    disconnect() {
      closed = true;
      scheduler.clearTimeout(retryTimer);
      socket?.disconnect();
      options.onConnectedChange(false);
    },
  };
}
