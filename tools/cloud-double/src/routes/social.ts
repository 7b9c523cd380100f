import { cloudTokensSchema } from "@wendrilo/web/cloud/contract/account";
import { header, type Context } from "../http.js";
import { isDeviceUid } from "../ids.js";
import { record, refusal, reply, route, text } from "./answer.js";

// Social sign-in with the stand-in's one provider, "stand-in", whose identity token is the
// account's e-mail: enough to play the flow, and no provider's tokens are ever checked here.
function social(ctx: Context) {
  const body = record(ctx.body);
  if (text(body.provider) !== "stand-in") return refusal(400, "provider_not_supported", "This sign-in provider is not available.", "مزوّد الدخول هذا غير متاح.");
  const email = text(body.idToken).trim().toLowerCase();
  const account = ctx.double.world.accounts.find((a) => a.email.toLowerCase() === email);
  if (!account) return refusal(401, "social_account_unknown", "No account is linked to this sign-in.", "لا يوجد حساب مرتبط بهذا الدخول.");
  const dev = header(ctx, "x-installation-id");
  return reply(cloudTokensSchema, ctx.double.issueTokens({ sub: account.uid, rol: "account", ...(isDeviceUid(dev) ? { dev } : {}) }));
}

export const socialRoutes = [route("POST", "/api/auth/social", social)];
