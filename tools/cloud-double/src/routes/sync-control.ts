import { z } from "zod";
import { CLOUD_DEVICE } from "../demo-seed.js";
import { newUid } from "../ids.js";
import { ok, refuse, type Route } from "../http.js";
import { appendEvents } from "../sync-log.js";
import { parsed } from "./parsed.js";

// Sync controls: refusals of whole batches, resync requests, and rows the cloud makes itself.
const refuseSchema = z.object({
  eventIds: z.array(z.string().min(1)).max(10_000),
  status: z.number().int().min(400).max(499).default(422),
  message: z.string().default("batch_refused"),
});

const resyncSchema = z.object({ tenantUid: z.string(), times: z.number().int().min(1).max(100).default(1) });

const rowsSchema = z.object({
  tenantUid: z.string(),
  tableName: z.string().regex(/^[a-z_][a-z0-9_]*$/),
  rows: z.array(z.record(z.string(), z.unknown()).and(z.object({ uid: z.string().min(1) }))).max(100_000),
});

export const syncControlRoutes: Route[] = [
  {
    method: "POST",
    path: "/__double/sync/refuse",
    handler: parsed(refuseSchema, (input, { double }) => {
      for (const id of input.eventIds) double.sync.refusedEvents.set(id, { status: input.status, message: input.message });
      return ok({ ok: true });
    }),
  },
  {
    method: "DELETE",
    path: "/__double/sync/refuse",
    handler: ({ double }) => {
      double.sync.refusedEvents.clear();
      return ok({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/__double/sync/resync",
    handler: parsed(resyncSchema, (input, { double }) => {
      if (!double.tenant(input.tenantUid)) return refuse(404, "unknown_tenant");
      double.sync.resyncs.set(input.tenantUid, (double.sync.resyncs.get(input.tenantUid) ?? 0) + input.times);
      return ok({ ok: true });
    }),
  },
  {
    // Rows the cloud writes itself (stock checkpoints, say), appended to the shop's log as inserts.
    method: "POST",
    path: "/__double/sync/rows",
    handler: parsed(rowsSchema, (input, { double }) => {
      const tenant = double.tenant(input.tenantUid);
      if (!tenant) return refuse(404, "unknown_tenant");
      const events = input.rows.map((row) => ({
        eventId: newUid(),
        tableName: input.tableName,
        action: "insert",
        rowUid: row.uid,
        payload: { tenant_id: tenant.uid, ...row },
      }));
      const outcome = appendEvents(tenant, CLOUD_DEVICE, events);
      if (outcome.applied > 0) double.realtime.announce(tenant.uid, CLOUD_DEVICE, outcome.latestVersion);
      return ok(outcome);
    }),
  },
];
