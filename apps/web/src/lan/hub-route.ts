// The hub route: the sync transport's cloud requests carried to the newest paired hub
// through "wendrilo_lan_fetch", answered as Fetch Standard Responses.
import type { FetchLike } from "../cloud/core";
import type { GlobalScope } from "../platform/globals";
import type { HubRoute } from "../sync/transport";
import type { PairedHub } from "./answers";
import { loadBridgeCommands, loadLanHubPort, type LanHubPort, type LanLoader } from "./lan-hub-port";

/** The pairing with the greatest pairedAt; of equal ones the first listed. */
export function newestPairing(pairings: readonly PairedHub[]): PairedHub | null {
  let newest: PairedHub | null = null;
  for (const hub of pairings) if (!newest || hub.pairedAt > newest.pairedAt) newest = hub;
  return newest;
}

function headerPairs(headers: HeadersInit | undefined): [string, string][] {
  if (headers === undefined) return [];
  if (headers instanceof Headers) return [...headers.entries()];
  if (Array.isArray(headers)) return headers.map(([name, value]) => [String(name), String(value)]);
  return Object.entries(headers as Record<string, string>).map(([name, value]) => [name, String(value)]);
}

// A Response with a body can carry neither these statuses nor any outside 200 to 599.
const bodiless = (status: number) => status === 204 || status === 205 || status === 304 || status < 200 || status > 599;

export function hubRouteFetch(port: Pick<LanHubPort, "fetch">, hub: Pick<PairedHub, "host" | "port">): FetchLike {
  const origin = `https://${hub.host}:${hub.port}`;
  // An abort signal is not honoured: a request handed to the hub runs to its end.
  return async (url, init) => {
    if (!url.startsWith(`${origin}/`)) throw new TypeError(`the pinned hub fetch was asked for ${url}, which is not ${origin}`);
    const method = (init?.method ?? "GET").toUpperCase();
    if (method !== "GET" && method !== "POST") throw new TypeError(`the pinned hub fetch carries GET and POST, not ${method}`);
    const body = typeof init?.body === "string" ? init.body : null;
    const outcome = await port.fetch(hub.host, hub.port, { method, path: url.slice(origin.length), headers: headerPairs(init?.headers), body });
    if (outcome.kind === "response") {
      if (bodiless(outcome.status)) throw new TypeError(`the hub answered status ${outcome.status}, which a response with a body cannot carry`);
      const headers: Record<string, string> = outcome.contentType === null ? {} : { "content-type": outcome.contentType };
      return new Response(outcome.body, { status: outcome.status, headers });
    }
    if (outcome.code === "lan_hub_unreachable") throw new TypeError(outcome.en);
    // Every other refusal reads like the hub's own error answers.
    const refusal = JSON.stringify({ message: outcome.code, detail: outcome.en, detailAr: outcome.ar });
    return new Response(refusal, { status: 503, headers: { "content-type": "application/json" } });
  };
}

/** The route to the newest paired hub; null outside the desktop runtime or with no pairing. */
export async function loadPairedHubRoute(environment: GlobalScope = globalThis, loader: LanLoader = loadBridgeCommands): Promise<HubRoute | null> {
  const port = await loadLanHubPort(environment, loader);
  if (!port) return null;
  const hub = newestPairing(await port.paired());
  if (!hub) return null;
  return { origin: `https://${hub.host}:${hub.port}`, fetch: hubRouteFetch(port, hub), pairing: `${hub.host}:${hub.port}@${hub.pairedAt}` };
}
