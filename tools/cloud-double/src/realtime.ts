import type { IncomingMessage, Server as HttpServer } from "node:http";
import type { Duplex } from "node:stream";
import { Server } from "socket.io";
import { accessClaims } from "./auth.js";
import type { Double, Realtime } from "./double.js";

export const CHANGED_EVENT = "sync:changed";

// Socket.IO at "/ws": a till joins its shop's room with {token, tenantId, deviceUid}
// and hears when another device's push grew the shop's log.
export function attachRealtime(server: HttpServer, double: Double): Server {
  const io = new Server(server, { path: "/ws", cors: { origin: true }, serveClient: false });
  refuseUpgradesWhileDown(server, double);
  io.use((socket, next) => {
    const { token, tenantId, deviceUid } = socket.handshake.auth as Record<string, unknown>;
    // A socket that came up by long polling, which the upgrade gate does not see.
    if (double.downFor(socket.handshake.headers["user-agent"])) return next(new Error("unavailable"));
    const claims = typeof token === "string" ? accessClaims(double, token) : null;
    if (!claims) return next(new Error("invalid_token"));
    const device = typeof claims.dev === "string" ? claims.dev : deviceUid;
    if (typeof tenantId !== "string" || claims.ten !== tenantId) return next(new Error("wrong_tenant"));
    if (double.isRevoked(tenantId, device)) return next(new Error("device_revoked"));
    socket.data.tenantUid = tenantId;
    socket.data.deviceUid = typeof device === "string" ? device : "";
    next();
  });
  io.on("connection", (socket) => {
    void socket.join(socket.data.tenantUid as string);
    socket.emit("realtime:ready");
  });
  const realtime: Realtime = {
    announce(tenantUid, fromDevice, latestVersion) {
      for (const socket of io.of("/").sockets.values()) {
        if (socket.data.tenantUid === tenantUid && socket.data.deviceUid !== fromDevice) {
          socket.emit(CHANGED_EVENT, { latestVersion });
        }
      }
    },
    dropDevice(tenantUid, deviceUid) {
      for (const socket of io.of("/").sockets.values()) {
        if (socket.data.tenantUid === tenantUid && socket.data.deviceUid === deviceUid) socket.disconnect(true);
      }
    },
    dropAll() {
      io.disconnectSockets(true);
    },
  };
  double.realtime = realtime;
  return io;
}

type UpgradeListener = (request: IncomingMessage, socket: Duplex, head: Buffer) => void;

// A cloud that is down takes no socket either: the upgrade is hung up on, as a request is, before the
// realtime server sees it, and the client meets a network failure rather than an answer.
function refuseUpgradesWhileDown(server: HttpServer, double: Double): void {
  const listeners = server.listeners("upgrade") as UpgradeListener[];
  server.removeAllListeners("upgrade");
  server.on("upgrade", (request: IncomingMessage, socket: Duplex, head: Buffer) => {
    if (double.downFor(request.headers["user-agent"])) return void socket.destroy();
    for (const listener of listeners) listener.call(server, request, socket, head);
  });
}
