import { mediaSchema, storageSchema, uploadSlotSchema } from "@wendrilo/web/cloud/contract/media";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, type ShopCaller } from "./answer.js";

// Upload slots for pictures; the stand-in keeps no bytes, only what the till said it put.
const LIMIT_BYTES = 500 * 1024 * 1024;
const MAX_FILE_BYTES = 10 * 1024 * 1024;
const TYPES = ["image/jpeg", "image/png", "image/webp"];

function origin(ctx: Context): string {
  return `http://${ctx.headers.host ?? "127.0.0.1"}`;
}

function slot(kind: "media" | "logo") {
  return forShop((ctx: Context, { tenant }: ShopCaller) => {
    const body = record(ctx.body);
    if (typeof body.contentType !== "string" || !TYPES.includes(body.contentType)) return invalidBody("contentType");
    const bytes = body.bytes;
    if (typeof bytes !== "number" || !Number.isInteger(bytes) || bytes < 1) return invalidBody("bytes");
    if (bytes > MAX_FILE_BYTES) return refusal(413, "file_too_large", "The picture is larger than 10 MB.", "حجم الصورة أكبر من ١٠ ميغابايت.");
    const upload = { uploadUid: newUid(), kind, bytes, completed: false };
    areasOf(tenant).uploads.push(upload);
    return reply(uploadSlotSchema, {
      uploadUid: upload.uploadUid,
      uploadUrl: `${origin(ctx)}/uploads/${upload.uploadUid}`,
      headers: { "content-type": body.contentType },
      expiresAt: new Date(Date.now() + 15 * 60_000).toISOString(),
    }, 201);
  });
}

function complete(kind: "media" | "logo") {
  return forShop((ctx: Context, { tenant }: ShopCaller) => {
    const upload = areasOf(tenant).uploads.find((u) => u.uploadUid === ctx.params[0] && u.kind === kind);
    if (!upload) return notFound("upload", "رفع");
    upload.completed = true;
    return reply(mediaSchema, { uploadUid: upload.uploadUid, url: `${origin(ctx)}/media/${upload.uploadUid}`, bytes: upload.bytes });
  });
}

function storage(_ctx: Context, { tenant }: ShopCaller) {
  const done = areasOf(tenant).uploads.filter((u) => u.completed);
  return reply(storageSchema, { usedBytes: done.reduce((sum, u) => sum + u.bytes, 0), limitBytes: LIMIT_BYTES, files: done.length });
}

export const mediaRoutes = [
  route("POST", "/api/media/uploads", slot("media")),
  route("POST", "/api/media/uploads/{x}/complete", complete("media")),
  route("POST", "/api/media/shop-logo/uploads", slot("logo")),
  route("POST", "/api/media/shop-logo/uploads/{x}/complete", complete("logo")),
  route("GET", "/api/media/storage", forShop(storage)),
];
