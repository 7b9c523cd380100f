import { z } from "zod";
import { SEED_NAMES, SEEDS } from "../demo-seed.js";
import { faultSchema } from "../faults.js";
import { syncControlRoutes } from "./sync-control.js";
import { ok, refuse, type Route } from "../http.js";
import { parsed } from "./parsed.js";
import { digest, randomToken } from "../secrets.js";
import { emptyWorld } from "../world.js";
import { ACCESS_SECONDS } from "../double.js";

// The tests' handle on the stand-in. Nothing here exists on the real cloud.

const resetSchema = z.object({ seed: z.enum(SEED_NAMES).optional() });

const tokenSchema = z.object({
  sub: z.string().min(1),
  ten: z.string().optional(),
  dev: z.string().optional(),
  rol: z.string().default("owner"),
  // Seconds; zero or less mints a token that is already stale.
  expiresIn: z.number().int().default(900),
  refreshExpiresIn: z.number().int().default(3600),
});

const revokeSchema = z.object({ tenantUid: z.string(), deviceUid: z.string().min(1) });

const incidentsSchema = z.object({
  incidents: z.array(
    z.object({ uid: z.string(), component: z.string(), impact: z.string(), messageAr: z.string(), messageEn: z.string() }),
  ),
});

const releaseSchema = z.object({
  release: z
    .object({
      version: z.string(),
      notes: z.string(),
      pub_date: z.string(),
      platforms: z.record(z.string(), z.object({ signature: z.string(), url: z.string() })),
      anyVersion: z.boolean().optional(),
    })
    .nullable(),
});

export const controlRoutes: Route[] = [
  ...syncControlRoutes,
  {
    method: "POST",
    path: "/__double/reset",
    handler: parsed(resetSchema, (input, { double }) => {
      double.world = emptyWorld();
      double.faults.clear();
      double.sync.clear();
      double.requests = [];
      double.outage = null;
      double.accessSeconds = ACCESS_SECONDS;
      double.downloads.clear();
      return ok({ demo: input.seed ? SEEDS[input.seed](double.world) : null });
    }),
  },
  {
    method: "POST",
    path: "/__double/tokens",
    handler: parsed(tokenSchema, (input, { double }) => {
      const { expiresIn, refreshExpiresIn, ...grant } = input;
      const refreshToken = randomToken();
      double.world.refreshGrants[digest(refreshToken)] = { ...grant, expiresAt: Date.now() + refreshExpiresIn * 1000 };
      return ok({ accessToken: double.accessToken(grant, expiresIn), refreshToken, expiresIn: Math.max(expiresIn, 1) });
    }),
  },
  {
    method: "POST",
    path: "/__double/devices/revoke",
    handler: parsed(revokeSchema, (input, { double }) => {
      const tenant = double.tenant(input.tenantUid);
      if (!tenant) return refuse(404, "unknown_tenant");
      if (!tenant.revokedDevices.includes(input.deviceUid)) tenant.revokedDevices.push(input.deviceUid);
      double.realtime.dropDevice(tenant.uid, input.deviceUid);
      return ok({ ok: true });
    }),
  },
  {
    method: "POST",
    path: "/__double/faults",
    handler: parsed(faultSchema, (fault, { double }) => {
      double.faults.add(fault);
      return ok({ ok: true });
    }),
  },
  {
    method: "DELETE",
    path: "/__double/faults",
    handler: ({ double }) => {
      double.faults.clear();
      return ok({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/__double/outage",
    // Without "for" the whole stand-in goes down; "hub" and "tills" take out one kind of caller.
    handler: parsed(z.object({ down: z.boolean(), for: z.enum(["everyone", "hub", "tills"]).default("everyone") }), (input, { double }) => {
      double.outage = input.down ? input.for : null;
      // Only tills hold realtime sockets.
      if (input.down && input.for !== "hub") double.realtime.dropAll();
      return ok({ down: input.down, for: double.outage });
    }),
  },
  {
    method: "PUT",
    path: "/__double/token-life",
    handler: parsed(z.object({ seconds: z.number().int().min(1) }), (input, { double }) => {
      double.accessSeconds = input.seconds;
      return ok({ seconds: double.accessSeconds });
    }),
  },
  { method: "GET", path: "/__double/requests", handler: ({ double }) => ok({ requests: double.requests }) },
  {
    method: "DELETE",
    path: "/__double/requests",
    handler: ({ double }) => {
      double.requests = [];
      return ok({ ok: true });
    },
  },
  {
    method: "PUT",
    path: "/__double/incidents",
    handler: parsed(incidentsSchema, (input, { double }) => {
      double.world.incidents = input.incidents;
      return ok({ ok: true });
    }),
  },
  {
    method: "PUT",
    path: /^\/__double\/downloads\/([^/]+)$/,
    handler: parsed(z.object({ base64: z.base64() }), (input, { double, params }) => {
      double.downloads.set(params[0]!, Buffer.from(input.base64, "base64"));
      return ok({ ok: true });
    }),
  },
  {
    method: "PUT",
    path: "/__double/release",
    handler: parsed(releaseSchema, (input, { double }) => {
      double.world.release = input.release;
      return ok({ ok: true });
    }),
  },
];
