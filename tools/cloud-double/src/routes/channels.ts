import { randomInt } from "node:crypto";
import { channelLinkListSchema, linkCodeSchema } from "@wendrilo/web/cloud/contract/channels";
import { okSchema } from "@wendrilo/web/cloud/contract/common";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// The owner types a short code into a messaging app to link it; here a test plays the app.
const CHANNELS = ["whatsapp", "telegram"];
const CODE_MINUTES = 10;

function linkCode(ctx: Context, { tenant }: ShopCaller) {
  const channel = text(record(ctx.body).channel);
  if (!CHANNELS.includes(channel)) return invalidBody("channel");
  const code = String(randomInt(0, 100_000_000)).padStart(8, "0");
  const expiresAt = new Date(Date.now() + CODE_MINUTES * 60_000).toISOString();
  areasOf(tenant).linkCodes.push({ code, channel, expiresAt });
  return reply(linkCodeSchema, { code, channel, expiresAt }, 201);
}

function unlink(ctx: Context, { tenant }: ShopCaller) {
  const areas = areasOf(tenant);
  if (!areas.channelLinks.some((l) => l.uid === ctx.params[0])) return notFound("channel link", "ربط");
  areas.channelLinks = areas.channelLinks.filter((l) => l.uid !== ctx.params[0]);
  return reply(okSchema, { ok: true });
}

// What the messaging app does when the owner sends it the code.
function redeem(ctx: Context) {
  const body = record(ctx.body);
  for (const tenant of ctx.double.world.tenants) {
    const areas = areasOf(tenant);
    const found = areas.linkCodes.find((c) => c.code === text(body.code) && Date.parse(c.expiresAt) > Date.now());
    if (!found) continue;
    areas.linkCodes = areas.linkCodes.filter((c) => c !== found);
    const link = { uid: newUid(), channel: found.channel, handle: text(body.handle) || "+966500000000", linkedAt: new Date().toISOString() };
    areas.channelLinks.push(link);
    return { status: 200, body: link };
  }
  return refusal(404, "link_code_not_found", "This code is not valid or has expired.", "الرمز غير صالح أو انتهت صلاحيته.");
}

export const channelRoutes = [
  route("POST", "/api/channels/link-codes", forShop(linkCode)),
  route("GET", "/api/channels/links", forShop((_ctx, { tenant }) => reply(channelLinkListSchema, { links: areasOf(tenant).channelLinks }))),
  route("DELETE", "/api/channels/links/{x}", forShop(unlink)),
  route("POST", "/__double/channels/redeem", redeem),
];
