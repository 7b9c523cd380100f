import { ok, refuse, type Context, type Route } from "../http.js";

// Dotted version numbers compared part by part; anything unparsable is never newer.
function newer(candidate: string, current: string): boolean {
  const a = candidate.split(".").map(Number);
  const b = current.split(".").map(Number);
  if ([...a, ...b].some((n) => !Number.isInteger(n))) return false;
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = (a[i] ?? 0) - (b[i] ?? 0);
    if (d !== 0) return d > 0;
  }
  return false;
}

function update(ctx: Context) {
  const [target, arch, current] = ctx.params as [string, string, string];
  const release = ctx.double.world.release;
  if (!release || !release.platforms[`${target}-${arch}`]) return { status: 204 };
  const { anyVersion, ...offered } = release;
  if (!anyVersion && !newer(release.version, current)) return { status: 204 };
  return ok(offered);
}

function download(ctx: Context) {
  const bytes = ctx.double.downloads.get(ctx.params[0]!);
  return bytes ? { status: 200, bytes } : refuse(404, "not_found");
}

export const serviceRoutes: Route[] = [
  { method: "GET", path: "/api/status", handler: (ctx) => ok({ incidents: ctx.double.world.incidents }) },
  { method: "GET", path: /^\/api\/update\/([^/]+)\/([^/]+)\/([^/]+)$/, handler: update },
  { method: "GET", path: /^\/downloads\/([^/]+)$/, handler: download },
];
