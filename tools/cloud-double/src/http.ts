import type { IncomingHttpHeaders } from "node:http";
import type { Double } from "./double.js";

export interface Answer {
  status: number;
  body?: unknown;
  // A body sent as is, for answers that are deliberately not JSON.
  text?: string;
  // A binary body (a download).
  bytes?: Buffer;
}

export interface Context {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  body: unknown;
  // Decoded path parameters of the matched route, in order.
  params: string[];
  double: Double;
}

export type Handler = (ctx: Context) => Answer | Promise<Answer>;

export interface Route {
  method: string;
  path: string | RegExp;
  handler: Handler;
}

export function ok(body: unknown, status = 200): Answer {
  return { status, body };
}

export function refuse(status: number, code: string, extra: Record<string, unknown> = {}): Answer {
  return { status, body: { message: code, ...extra } };
}

export function isAnswer(value: unknown): value is Answer {
  return typeof value === "object" && value !== null && "status" in value && typeof value.status === "number";
}

export function field(body: unknown, name: string): unknown {
  return typeof body === "object" && body !== null ? (body as Record<string, unknown>)[name] : undefined;
}

export function stringField(body: unknown, name: string): string {
  const value = field(body, name);
  return typeof value === "string" ? value : "";
}

export function header(ctx: Context, name: string): string {
  const value = ctx.headers[name];
  return typeof value === "string" ? value : "";
}

export function match(routes: Route[], method: string, path: string): { route?: Route; params: string[]; pathKnown: boolean } {
  let pathKnown = false;
  for (const route of routes) {
    const found = typeof route.path === "string" ? (route.path === path ? [] : null) : route.path.exec(path)?.slice(1);
    if (!found) continue;
    pathKnown = true;
    if (route.method === method) return { route, params: found.map((part) => decodeURIComponent(part ?? "")), pathKnown };
  }
  return { params: [], pathKnown };
}
