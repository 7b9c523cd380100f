import { createServer as createHttpServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import type { AddressInfo } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";
import { loopbackCertificate } from "./certificate.js";
import { SEEDS, type DemoFacts, type SeedName } from "./demo-seed.js";
import { Double, type LoggedRequest } from "./double.js";
import { match, type Answer, type Context, type Route } from "./http.js";
import { checkBindAddress, LOOPBACK } from "./loopback.js";
import { attachRealtime } from "./realtime.js";
import { accountRoutes } from "./routes/account.js";
import { accountControlRoutes } from "./routes/account-control.js";
import { areaRoutes } from "./routes/areas.js";
import { controlRoutes } from "./routes/control.js";
import { orderRoutes } from "./routes/orders.js";
import { serviceRoutes } from "./routes/service.js";
import { staffAuthRoutes } from "./routes/staff-auth.js";
import { syncRoutes } from "./routes/sync.js";
import { verificationRoutes } from "./routes/verification.js";
import { emptyWorld, loadWorld } from "./world.js";

export interface CloudDoubleOptions {
  port?: number;
  host?: string;
  seed?: SeedName;
  // Keeps the world between runs; the seed applies only when the file holds none yet.
  stateFile?: string;
  https?: boolean;
}

export interface CloudDouble {
  origin: string;
  port: number;
  double: Double;
  demo: DemoFacts | null;
  close(): Promise<void>;
}

const ROUTES: Route[] = [
  ...accountRoutes,
  ...verificationRoutes,
  ...staffAuthRoutes,
  ...syncRoutes,
  ...serviceRoutes,
  ...areaRoutes,
  ...orderRoutes,
  ...controlRoutes,
  ...accountControlRoutes,
];
const MAX_BODY = 5 * 1024 * 1024;
const CONTROL_PREFIX = "/__double/";
const TOO_LARGE = Symbol("too large");

async function readBody(req: IncomingMessage): Promise<unknown> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req as AsyncIterable<Buffer>) {
    size += chunk.length;
    if (size > MAX_BODY) return TOO_LARGE;
    chunks.push(chunk);
  }
  const text = Buffer.concat(chunks).toString("utf8");
  if (text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function send(res: ServerResponse, answer: Answer): void {
  if (answer.bytes !== undefined) {
    res.writeHead(answer.status, { "content-type": "application/octet-stream", "content-length": answer.bytes.length });
    res.end(answer.bytes);
  } else if (answer.text !== undefined) {
    res.writeHead(answer.status, { "content-type": "text/plain; charset=utf-8" }).end(answer.text);
  } else if (answer.body === undefined || answer.status === 204) {
    res.writeHead(answer.status).end();
  } else {
    res.writeHead(answer.status, { "content-type": "application/json" }).end(JSON.stringify(answer.body));
  }
}

// Ends the connection unanswered: closed, or reset as a failing host or middlebox does.
function hangUp(req: IncomingMessage, reset: boolean): void {
  if (reset) req.socket.resetAndDestroy();
  else req.socket.destroy();
}

// The till's page lives on another origin (the program's own scheme, or a dev server).
function allowCrossOrigin(req: IncomingMessage, res: ServerResponse): void {
  res.setHeader("access-control-allow-origin", req.headers.origin ?? "*");
  res.setHeader("vary", "origin");
  res.setHeader("access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  res.setHeader("access-control-allow-headers", req.headers["access-control-request-headers"] ?? "*");
  res.setHeader("access-control-max-age", "600");
}

async function serve(double: Double, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? "/", "http://stand-in");
  const method = req.method ?? "GET";
  allowCrossOrigin(req, res);
  if (method === "OPTIONS") return send(res, { status: 204 });
  const control = url.pathname.startsWith(CONTROL_PREFIX);
  const body = await readBody(req);
  let entry: LoggedRequest | null = null;
  let dropAfter = false;
  let reset = false;
  if (!control) {
    const headers = Object.fromEntries(Object.entries(req.headers).map(([k, v]) => [k, String(v)]));
    entry = { at: new Date().toISOString(), method, path: url.pathname + url.search, headers, body, status: null };
    double.requests.push(entry);
    if (double.downFor(req.headers["user-agent"])) return void req.socket.destroy();
    const fault = double.faults.take(method, url.pathname);
    if (fault) {
      if (fault.delayMs > 0) await sleep(fault.delayMs);
      reset = fault.reset;
      if (fault.drop || (reset && !fault.dropAfter)) return void hangUp(req, reset);
      dropAfter = fault.dropAfter;
      if (fault.status !== undefined) {
        entry.status = fault.status;
        return send(res, { status: fault.status, body: fault.body, text: fault.text });
      }
    }
  }
  const { route, params, pathKnown } = match(ROUTES, method, url.pathname);
  let answer: Answer;
  if (!route) answer = { status: pathKnown ? 405 : 404, body: { message: pathKnown ? "method_not_allowed" : "not_found" } };
  else if (body === TOO_LARGE) answer = { status: 413, body: { message: "body_too_large" } };
  else {
    const ctx: Context = { method, path: url.pathname, query: url.searchParams, headers: req.headers, body, params, double };
    answer = await route.handler(ctx);
  }
  if (entry) entry.status = answer.status;
  if (method !== "GET" && answer.status < 400) double.save();
  if (dropAfter) return void hangUp(req, reset);
  send(res, answer);
}

export async function startCloudDouble(options: CloudDoubleOptions = {}): Promise<CloudDouble> {
  const host = options.host ?? LOOPBACK;
  const refusal = checkBindAddress(host);
  if (refusal) throw new Error(refusal);
  const stored = options.stateFile ? loadWorld(options.stateFile) : null;
  const double = new Double(stored ?? emptyWorld(), options.stateFile ?? null);
  const demo = !stored && options.seed ? SEEDS[options.seed](double.world) : null;
  double.save();

  const handler = (req: IncomingMessage, res: ServerResponse) => {
    serve(double, req, res).catch((error: unknown) => {
      console.error("[cloud-double] request failed:", error);
      if (!res.headersSent) send(res, { status: 500, body: { message: "internal_error" } });
      else res.destroy();
    });
  };
  const server: Server = options.https ? createHttpsServer(loopbackCertificate(), handler) : createHttpServer(handler);
  const io = attachRealtime(server, double);
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, host, () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  return {
    origin: `${options.https ? "https" : "http"}://${host}:${port}`,
    port,
    double,
    demo,
    close: async () => {
      // Closing the realtime channel closes the HTTP server under it too.
      const closed = io.close();
      server.closeAllConnections();
      await closed;
    },
  };
}
