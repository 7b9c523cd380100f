import { describe, expect, it, vi } from "vitest";
import type { FetchOutcome, PairedHub } from "./answers";
import { LanAnswerError } from "./answers";
import { loadPairedHubRoute } from "./hub-route";
import type { LanCommands } from "./lan-hub-port";

const DESKTOP = { __WENDRILO_DESKTOP__: true };

const hub = (host: string, pairedAt: number): PairedHub => ({
  host,
  port: 7431,
  fingerprint: "sha256/x",
  pinDigits: "1".repeat(24),
  hubName: `hub ${host}`,
  deviceUid: "01J00000000000000000000AAA",
  pairedAt,
});

const NOT_PAIRED = { kind: "refused", code: "lan_not_paired", hubName: "10.0.0.2", ar: "غير مربوط", en: "not paired" };

function bridge(pairings: unknown, fetchAnswer: unknown = { kind: "response", status: 200, contentType: "application/json", body: "{}", pairingForgotten: false }) {
  const lanFetch = vi.fn(async () => fetchAnswer);
  const commands = { lanPaired: async () => pairings, lanFetch } as unknown as LanCommands;
  return { loader: async () => commands, lanFetch };
}

async function routeOver(pairings: unknown, fetchAnswer?: unknown) {
  const b = bridge(pairings, fetchAnswer);
  const route = await loadPairedHubRoute(DESKTOP, b.loader);
  if (!route) throw new Error("no route");
  return { route, lanFetch: b.lanFetch };
}

describe("the paired hub route", () => {
  it("is absent outside the desktop, and without a pairing", async () => {
    const loader = vi.fn(bridge([hub("10.0.0.2", 1)]).loader);
    expect(await loadPairedHubRoute({}, loader)).toBeNull();
    expect(loader).not.toHaveBeenCalled();
    expect(await loadPairedHubRoute(DESKTOP, bridge([]).loader)).toBeNull();
  });

  it("goes to the pairing with the greatest pairedAt, the first of equals", async () => {
    const { route } = await routeOver([hub("10.0.0.1", 5), hub("10.0.0.2", 9), hub("10.0.0.3", 9)]);
    expect(route.origin).toBe("https://10.0.0.2:7431");
  });

  it("refuses a pairing list the program never writes", async () => {
    await expect(loadPairedHubRoute(DESKTOP, bridge([{ host: "10.0.0.2", port: "7431" }]).loader)).rejects.toThrow(LanAnswerError);
    await expect(loadPairedHubRoute(DESKTOP, bridge({ length: 1e9 }).loader)).rejects.toThrow(LanAnswerError);
  });

  it("sends the path, headers as pairs and a text body to the hub, and answers its response", async () => {
    const { route, lanFetch } = await routeOver([hub("10.0.0.2", 1)], {
      kind: "response",
      status: 409,
      contentType: "application/json; charset=utf-8",
      body: '{"message":"x"}',
      pairingForgotten: true,
    });
    const answer = await route.fetch("https://10.0.0.2:7431/api/sync/push?x=1", {
      method: "post",
      headers: { Accept: "application/json", "X-Device-Id": "D" },
      body: "{}",
      signal: AbortSignal.abort(),
    });
    expect(lanFetch).toHaveBeenCalledWith("10.0.0.2", 7431, {
      method: "POST",
      path: "/api/sync/push?x=1",
      headers: [["Accept", "application/json"], ["X-Device-Id", "D"]],
      body: "{}",
    });
    expect(answer.status).toBe(409);
    expect(answer.headers.get("content-type")).toBe("application/json; charset=utf-8");
    expect(await answer.text()).toBe('{"message":"x"}');
  });

  it.each([
    ["a Headers object", new Headers([["accept", "a"]]), [["accept", "a"]]],
    ["an array", [["Accept", "a"], ["Accept", "b"]], [["Accept", "a"], ["Accept", "b"]]],
    ["none", undefined, []],
  ])("passes headers given as %s in order", async (_, headers, pairs) => {
    const { route, lanFetch } = await routeOver([hub("10.0.0.2", 1)]);
    await route.fetch("https://10.0.0.2:7431/x", { headers: headers as HeadersInit });
    expect(lanFetch.mock.calls[0]).toMatchObject([expect.anything(), expect.anything(), { method: "GET", headers: pairs, body: null }]);
  });

  it("sends a byte array body as none", async () => {
    const { route, lanFetch } = await routeOver([hub("10.0.0.2", 1)]);
    await route.fetch("https://10.0.0.2:7431/x", { method: "POST", body: new Uint8Array([1, 2]) });
    expect(lanFetch.mock.calls[0]).toMatchObject([expect.anything(), expect.anything(), { body: null }]);
  });

  it.each([
    ["https://10.0.0.2:7431", {}, "the pinned hub fetch was asked for https://10.0.0.2:7431, which is not https://10.0.0.2:7431"],
    ["https://10.0.0.9:7431/x", {}, "the pinned hub fetch was asked for https://10.0.0.9:7431/x, which is not https://10.0.0.2:7431"],
    ["https://10.0.0.2:7432/x", {}, "which is not https://10.0.0.2:7431"],
    ["https://10.0.0.2:7431/x", { method: "PUT" }, "the pinned hub fetch carries GET and POST, not PUT"],
    ["https://10.0.0.2:7431/x", { method: "delete" }, "the pinned hub fetch carries GET and POST, not DELETE"],
    ["https://10.0.0.2:7431/x", { method: "PATCH" }, "not PATCH"],
  ])("fails as fetch fails for %s %j", async (url, init, message) => {
    const { route, lanFetch } = await routeOver([hub("10.0.0.2", 1)]);
    const failure = route.fetch(url, init);
    await expect(failure).rejects.toThrow(TypeError);
    await expect(failure).rejects.toThrow(message);
    expect(lanFetch).not.toHaveBeenCalled();
  });

  it("turns a refusal into the hub's own 503 answer, and an unreachable hub into a network failure", async () => {
    const { route } = await routeOver([hub("10.0.0.2", 1)], NOT_PAIRED);
    const answer = await route.fetch("https://10.0.0.2:7431/api/sync/pull", {});
    expect(answer.status).toBe(503);
    expect(answer.headers.get("content-type")).toBe("application/json");
    expect(await answer.json()).toEqual({ message: "lan_not_paired", detail: "not paired", detailAr: "غير مربوط" });

    const unreachable = { ...NOT_PAIRED, code: "lan_hub_unreachable", en: 'Could not reach the hub "h".' };
    const down = await routeOver([hub("10.0.0.2", 1)], unreachable);
    await expect(down.route.fetch("https://10.0.0.2:7431/api/sync/pull", {})).rejects.toThrow(new TypeError('Could not reach the hub "h".'));
  });

  it.each([204, 205, 304, 101, 600])("fails as a network error for a hub answer of status %i", async (status) => {
    const answer: FetchOutcome = { kind: "response", status, contentType: null, body: "", pairingForgotten: false };
    const { route } = await routeOver([hub("10.0.0.2", 1)], answer);
    await expect(route.fetch("https://10.0.0.2:7431/x", {})).rejects.toThrow(TypeError);
  });

  it("refuses a fetch answer of an unknown kind", async () => {
    const { route } = await routeOver([hub("10.0.0.2", 1)], { kind: "response", status: 200, body: 5 });
    await expect(route.fetch("https://10.0.0.2:7431/x", {})).rejects.toThrow(LanAnswerError);
  });
});
