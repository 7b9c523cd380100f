import { randomBytes } from "node:crypto";
import { domainListSchema, domainSchema } from "@wendrilo/web/cloud/contract/domains";
import { okSchema } from "@wendrilo/web/cloud/contract/common";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf, type AreaState } from "./area-state.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// A shop's own storefront address, proven by a TXT record. The stand-in has no DNS: a verify
// succeeds for hostnames under ".test" and fails otherwise, so both outcomes can be played.
const HOSTNAME = /^(?=.{1,253}$)([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$/;

const domainOut = (d: AreaState["domains"][number]) => ({
  uid: d.uid,
  hostname: d.hostname,
  status: d.status,
  dnsRecord: { type: "TXT" as const, name: `_wendrilo.${d.hostname}`, value: d.token },
});

function add(ctx: Context, { tenant }: ShopCaller) {
  const hostname = text(record(ctx.body).hostname).trim().toLowerCase();
  if (!HOSTNAME.test(hostname)) return invalidBody("hostname");
  const taken = ctx.double.world.tenants.some((t) => areasOf(t).domains.some((d) => d.hostname === hostname));
  if (taken) return refusal(409, "domain_taken", "This address is already in use.", "هذا العنوان مستخدم بالفعل.");
  const domain = { uid: newUid(), hostname, status: "pending" as const, token: randomBytes(16).toString("hex") };
  areasOf(tenant).domains.push(domain);
  return reply(domainSchema, domainOut(domain), 201);
}

function verify(ctx: Context, { tenant }: ShopCaller) {
  const domain = areasOf(tenant).domains.find((d) => d.uid === ctx.params[0]);
  if (!domain) return notFound("domain", "نطاق");
  domain.status = domain.hostname.endsWith(".test") ? "verified" : "failed";
  return reply(domainSchema, domainOut(domain));
}

function remove(ctx: Context, { tenant }: ShopCaller) {
  const areas = areasOf(tenant);
  if (!areas.domains.some((d) => d.uid === ctx.params[0])) return notFound("domain", "نطاق");
  areas.domains = areas.domains.filter((d) => d.uid !== ctx.params[0]);
  return reply(okSchema, { ok: true });
}

export const domainRoutes = [
  route("GET", "/api/domains", forShop((_ctx, { tenant }) => reply(domainListSchema, { domains: areasOf(tenant).domains.map(domainOut) }))),
  route("POST", "/api/domains", forShop(add)),
  route("POST", "/api/domains/{x}/verify", forShop(verify)),
  route("DELETE", "/api/domains/{x}", forShop(remove)),
];
