import type { Server as HttpServer } from "node:http";
import { Server } from "socket.io";
import { accessClaims } from "./auth.js";
import type { Double, Realtime } from "./double.js";

export const CHANGED_EVENT = "sync:changed";

// Socket.IO at "/ws": a till joins its shop's room with {token, tenantId, deviceUid}
// and hears when another device's push grew the shop's log.
export function attachRealtime(server: HttpServer, double: Double): Server {
  const io = new Server(server, { path: "/ws", cors: { origin: true }, serveClient: false });
  io.use((socket, next) => {
    const { token, tenantId, deviceUid } = socket.handshake.auth as Record<string, unknown>;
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
