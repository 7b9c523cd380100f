// The stand-in on a free port of its own, with a browser context that reaches it at the build's fixed
// cloud origin: the context forwards every request for that origin to the stand-in and relays its
// sockets there, so the test runs on the host beside other runs that hold the fixed port.
import type { BrowserContext, WebSocketRoute } from "playwright-core";
import WebSocket from "ws";
import { startCloudDouble, type CloudDouble } from "@wendrilo/cloud-double/server";

const BUILD_CLOUD_HOST = new URL(process.env.WENDRILO_CLOUD_ORIGIN ?? "http://127.0.0.1:8787").host;

// The page's socket, joined frame by frame to one opened on the stand-in (frames the page sends
// before that one opens wait for it).
function relay(page: WebSocketRoute, url: string): void {
  const cloud = new WebSocket(url);
  const waiting: (string | Buffer)[] = [];
  page.onMessage((message) => (cloud.readyState === WebSocket.OPEN ? cloud.send(message) : waiting.push(message)));
  cloud.on("open", () => waiting.splice(0).forEach((message) => cloud.send(message)));
  cloud.on("message", (data: Buffer, binary: boolean) => page.send(binary ? data : data.toString()));
  const end = () => void page.close().catch(() => undefined);
  cloud.on("close", end);
  cloud.on("error", end);
  page.onClose(() => cloud.terminate());
}

export async function startCloudOnOwnPort(context: BrowserContext): Promise<CloudDouble> {
  const cloud = await startCloudDouble({ port: 0, seed: "demo" });
  const own = new URL(cloud.origin);
  const onOwnPort = (url: string, protocol: string) => {
    const next = new URL(url);
    next.protocol = protocol;
    next.host = own.host;
    return next.toString();
  };
  const isCloud = (url: URL) => url.host === BUILD_CLOUD_HOST;
  // A call that cannot be carried through is the page's network failing: a call still on its way when its
  // page reloads or closes has no one left to answer, and one the stand-in cannot answer fails in the page as
  // it would on a real network. The test judges what the page does with it.
  await context.route(isCloud, async (route) => {
    const response = await route.fetch({ url: onOwnPort(route.request().url(), own.protocol), maxRedirects: 0 }).catch(() => null);
    if (response) await route.fulfill({ response }).catch(() => undefined);
    else await route.abort().catch(() => undefined);
  });
  await context.routeWebSocket(isCloud, (socket) => relay(socket, onOwnPort(socket.url(), own.protocol === "https:" ? "wss:" : "ws:")));
  return cloud;
}
