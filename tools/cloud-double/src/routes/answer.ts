import type { z } from "zod";
import { shopBearer, type Caller } from "../auth.js";
import { CLOUD_DEVICE } from "../demo-seed.js";
import { isAnswer, ok, refuse, type Answer, type Context, type Handler, type Route } from "../http.js";
import { newUid } from "../ids.js";
import { appendEvents, latestVersion, snapshotPage } from "../sync-log.js";
import type { Tenant } from "../world.js";

// What the area routes share: answers checked against the client's own schemas (a route that
// drifts from them fails loudly here), refusals in both languages, and the shop's synced rows.

/** The answer, after the schema the till will check it against. */
export function reply<T extends z.ZodType>(schema: T, value: z.input<T>, status = 200): Answer {
  return ok(schema.parse(value), status);
}

/** A refusal with the server's own words for the user. */
export function refusal(status: number, code: string, messageEn: string, messageAr: string): Answer {
  return refuse(status, code, { messageEn, messageAr });
}

export const notFound = (what: string, whatAr: string) =>
  refusal(404, `${what.replace(/ /g, "_")}_not_found`, `No such ${what}.`, `لا يوجد ${whatAr} بهذا المعرّف.`);

export const invalidBody = (field: string) =>
  refusal(400, "invalid_body", `The field "${field}" is missing or not valid.`, `الحقل "${field}" مفقود أو غير صالح.`);

export const deviceRevoked = () =>
  refusal(401, "device_revoked", "The shop owner has disabled this device.", "عطّل مالك المتجر هذا الجهاز.");

export type ShopCaller = Caller & { tenant: Tenant };
type ShopHandler = (ctx: Context, caller: ShopCaller) => Answer | Promise<Answer>;

/** A handler for a signed-in shop's bearer; anything else is refused before it runs. */
export function forShop(handler: ShopHandler): Handler {
  return (ctx) => {
    const caller = shopBearer(ctx);
    return isAnswer(caller) ? caller : handler(ctx, caller);
  };
}

/** A handler for the shops of one country; others get the refusal. */
export function forCountry(country: Tenant["country"], refused: () => Answer, handler: ShopHandler): Handler {
  return forShop((ctx, caller) => (caller.tenant.country === country ? handler(ctx, caller) : refused()));
}

/**
 * The rows a list operation asks for: equal to each query key given, newest first, at most
 * `limit` (50 by default, 200 at the most).
 */
export function listed<T extends object>(ctx: Context, rows: T[], keys: (keyof T & string)[]): T[] {
  const wanted = keys.flatMap((key) => {
    const value = ctx.query.get(key);
    return value === null ? [] : [[key, value] as const];
  });
  const limit = Math.min(Number(ctx.query.get("limit") ?? 50) || 50, 200);
  return rows.filter((row) => wanted.every(([key, value]) => row[key] === value)).slice(-limit).reverse();
}

/** "/api/x/{x}/y" as a route pattern whose groups are the path parameters. */
export function route(method: string, path: string, handler: Handler): Route {
  if (!path.includes("{x}")) return { method, path, handler };
  const source = path.split("{x}").map((piece) => piece.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join("([^/]+)");
  return { method, path: new RegExp(`^${source}$`), handler };
}

/** The rows of one table of the shop's log as they stand now, deleted ones left out. */
export function rowsOf(tenant: Tenant, table: string): Record<string, unknown>[] {
  const rows = snapshotPage(tenant, table, Number.MAX_SAFE_INTEGER, latestVersion(tenant), null).rows;
  return rows.filter((row) => row.deleted_at === null || row.deleted_at === undefined);
}

/** A change made through the API enters the shop's log as the cloud's own event, so tills pull it. */
export function appendCloudEvent(ctx: Context, tenant: Tenant, tableName: string, action: "insert" | "update" | "delete", rowUid: string, payload: Record<string, unknown>): void {
  const now = new Date().toISOString();
  const event = { eventId: newUid(), tableName, action, rowUid, payload: { ...payload, updated_at: now } };
  const outcome = appendEvents(tenant, CLOUD_DEVICE, [event]);
  ctx.double.realtime.announce(tenant.uid, CLOUD_DEVICE, outcome.latestVersion);
}

export const text = (value: unknown): string => (typeof value === "string" ? value : "");
export const record = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
