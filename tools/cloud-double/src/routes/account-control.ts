import { z } from "zod";
import { CLOUD_DEVICE } from "../demo-seed.js";
import { ok, refuse, type Route } from "../http.js";
import { parsed } from "./parsed.js";
import { newUid } from "../ids.js";
import { appendEvents } from "../sync-log.js";

// The tests' handle on accounts: read the codes the stand-in "sent", turn account
// flags, give a shop a page address or another branch. Nothing here exists on the real cloud.
const flagsSchema = z.object({
  email: z.string(),
  secondFactor: z.boolean().optional(),
  phoneVerificationRequired: z.boolean().optional(),
});

const addressSchema = z.object({ tenantUid: z.string(), origin: z.string().url() });

const branchSchema = z.object({ tenantUid: z.string(), nameAr: z.string().min(1), nameEn: z.string().optional(), code: z.string().min(1) });

export const accountControlRoutes: Route[] = [
  {
    method: "GET",
    path: "/__double/codes",
    handler: ({ double, query }) => {
      const to = (query.get("to") ?? "").toLowerCase();
      const sent = double.world.codes.filter((c) => c.to.toLowerCase() === to && c.expiresAt > Date.now()).at(-1);
      return sent ? ok({ code: sent.code, purpose: sent.purpose }) : refuse(404, "no_code");
    },
  },
  {
    method: "POST",
    path: "/__double/accounts/flags",
    handler: parsed(flagsSchema, ({ email, ...flags }, { double }) => {
      const account = double.world.accounts.find((a) => a.email === email.toLowerCase());
      if (!account) return refuse(404, "unknown_account");
      Object.assign(account, Object.fromEntries(Object.entries(flags).filter(([, v]) => v !== undefined)));
      return ok({ ok: true });
    }),
  },
  {
    method: "POST",
    path: "/__double/tenants/addresses",
    handler: parsed(addressSchema, ({ tenantUid, origin }, { double }) => {
      const tenant = double.tenant(tenantUid);
      if (!tenant) return refuse(404, "unknown_tenant");
      tenant.addresses = [...new Set([...(tenant.addresses ?? []), origin])];
      return ok({ ok: true });
    }),
  },
  {
    method: "POST",
    path: "/__double/branches",
    handler: parsed(branchSchema, (input, { double }) => {
      const tenant = double.tenant(input.tenantUid);
      if (!tenant) return refuse(404, "unknown_tenant");
      const uid = newUid();
      const now = new Date().toISOString();
      const payload = { uid, tenant_id: tenant.uid, name_ar: input.nameAr, name_en: input.nameEn ?? null, code: input.code, status: "active", created_at: now, updated_at: now };
      const { latestVersion } = appendEvents(tenant, CLOUD_DEVICE, [{ eventId: newUid(), tableName: "branches", action: "insert", rowUid: uid, payload }]);
      double.realtime.announce(tenant.uid, CLOUD_DEVICE, latestVersion);
      return ok({ uid });
    }),
  },
];
