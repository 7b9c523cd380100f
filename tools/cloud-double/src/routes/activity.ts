import { activityListSchema, activityRowSchema } from "@wendrilo/web/cloud/contract/activity";
import type { Context } from "../http.js";
import { snapshotPage } from "../sync-log.js";
import type { SyncRecord } from "../world.js";
import { forShop, refusal, reply, route, type ShopCaller } from "./answer.js";

// The shop's activity is its event log, newest first, paged by version.
const DEFAULT_LIMIT = 50;
const MAX_LIMIT = 200;

const entryOut = (record: SyncRecord) => ({
  uid: record.eventId,
  version: record.version,
  table: record.tableName,
  action: record.action,
  rowUid: record.rowUid,
  deviceUid: record.deviceUid,
  at: record.createdAt,
});

const badQuery = (key: string) => refusal(400, "invalid_query", `The query value "${key}" is not valid.`, `قيمة الاستعلام "${key}" غير صالحة.`);

function list(ctx: Context, { tenant }: ShopCaller) {
  const limitText = ctx.query.get("limit");
  const beforeText = ctx.query.get("before");
  if (limitText !== null && !/^\d{1,4}$/.test(limitText)) return badQuery("limit");
  if (beforeText !== null && !/^\d{1,15}$/.test(beforeText)) return badQuery("before");
  const limit = Math.min(Math.max(Number(limitText ?? DEFAULT_LIMIT), 1), MAX_LIMIT);
  const before = beforeText === null ? Number.MAX_SAFE_INTEGER : Number(beforeText);
  const table = ctx.query.get("table");
  const rowUid = ctx.query.get("rowUid");
  const matching = tenant.log.filter(
    (r) => r.version < before && (table === null || r.tableName === table) && (rowUid === null || r.rowUid === rowUid),
  );
  const page = matching.slice(-limit).reverse();
  const more = matching.length > limit;
  return reply(activityListSchema, { entries: page.map(entryOut), nextBefore: more ? page.at(-1)!.version : null });
}

function row(ctx: Context, { tenant }: ShopCaller) {
  const record = tenant.log.find((r) => r.eventId === ctx.params[0]);
  if (!record) return refusal(404, "activity_not_found", "No such activity entry.", "لا يوجد نشاط بهذا المعرّف.");
  const rows = snapshotPage(tenant, record.tableName, Number.MAX_SAFE_INTEGER, record.version, null).rows;
  return reply(activityRowSchema, { entry: entryOut(record), row: rows.find((r) => r.uid === record.rowUid) ?? null });
}

export const activityRoutes = [route("GET", "/api/activity", forShop(list)), route("GET", "/api/activity/{x}/row", forShop(row))];
