import { shopBearer } from "../auth.js";
import { field, header, isAnswer, ok, refuse, type Context, type Route } from "../http.js";
import { adoptPushedStaff } from "../pushed-staff.js";
import { appendEvents, latestVersion, manifest, pullAfter, snapshotPage } from "../sync-log.js";

const MAX_PAGE = 1000;
const DEFAULT_PAGE = 500;

// The pushing device is the token's "dev" claim; a hub relaying a till's batch
// sends its own id as X-Device-Id, so the header only counts for tokens without one.
function syncCaller(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const device = caller.dev ?? header(ctx, "x-device-id");
  if (!device) return refuse(400, "device_required");
  if (ctx.double.isRevoked(caller.tenant.uid, device)) return refuse(401, "device_revoked");
  return { ...caller, device };
}

function whole(text: string | null, fallback: number | null): number | null {
  if (text === null || text === "") return fallback;
  return /^\d{1,15}$/.test(text) ? Number(text) : null;
}

function pageSize(ctx: Context): number | null {
  const limit = whole(ctx.query.get("limit"), DEFAULT_PAGE);
  return limit === null || limit < 1 ? null : Math.min(limit, MAX_PAGE);
}

function invalidQuery(key: string) {
  return refuse(400, "invalid_query", { detail: `query ${key} is not valid`, detailAr: `قيمة ${key} غير صالحة` });
}

function push(ctx: Context) {
  const caller = syncCaller(ctx);
  if (isAnswer(caller)) return caller;
  const events = field(ctx.body, "events");
  if (!Array.isArray(events)) return refuse(400, "invalid_body", { rejections: [] });
  const attestations = field(ctx.body, "attestations") ?? [];
  const attestationsValid =
    Array.isArray(attestations) &&
    attestations.length <= 64 &&
    attestations.every((a) => typeof a === "string" && a.length >= 1 && a.length <= 1024);
  if (!attestationsValid) return refuse(400, "invalid_attestations", { rejections: [] });
  // A batch holding an event the tests marked is refused whole, without naming it.
  const refusal = ctx.double.sync.refusalFor(events);
  if (refusal) return refuse(refusal.status, refusal.message, { rejections: [] });
  const before = caller.tenant.log.length;
  const outcome = appendEvents(caller.tenant, caller.device, events);
  adoptPushedStaff(caller.tenant, caller.tenant.log.slice(before));
  if (outcome.applied > 0) ctx.double.realtime.announce(caller.tenant.uid, caller.device, outcome.latestVersion);
  return ok(outcome);
}

function pull(ctx: Context) {
  const caller = syncCaller(ctx);
  if (isAnswer(caller)) return caller;
  const since = whole(ctx.query.get("since"), 0);
  if (since === null) return invalidQuery("since");
  const limit = pageSize(ctx);
  if (limit === null) return invalidQuery("limit");
  if (ctx.double.sync.takeResync(caller.tenant.uid)) {
    return ok({ events: [], latestVersion: latestVersion(caller.tenant), hasMore: false, resyncRequired: true });
  }
  return ok(pullAfter(caller.tenant, since, limit, caller.device));
}

function snapshot(ctx: Context) {
  const caller = syncCaller(ctx);
  if (isAnswer(caller)) return caller;
  const table = ctx.query.get("table");
  if (table === null) return ok(manifest(caller.tenant));
  const limit = pageSize(ctx);
  if (limit === null) return invalidQuery("limit");
  const asOf = whole(ctx.query.get("asOf"), latestVersion(caller.tenant));
  if (asOf === null || asOf > latestVersion(caller.tenant)) return invalidQuery("asOf");
  return ok(snapshotPage(caller.tenant, table, limit, asOf, ctx.query.get("after")));
}

export const syncRoutes: Route[] = [
  { method: "POST", path: "/api/sync/push", handler: push },
  { method: "GET", path: "/api/sync/pull", handler: pull },
  { method: "GET", path: "/api/sync/snapshot", handler: snapshot },
];
