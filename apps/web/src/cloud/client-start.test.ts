import { describe, expect, it, vi } from "vitest";
import type { LanCommands } from "../lan/lan-hub-port";

// Whether zod has been imported. The page draws its first screen with the client and the LAN port
// made, so neither may load it before an answer is read.
const zod = vi.hoisted(() => ({ loaded: false }));
vi.mock("zod", async (original) => {
  zod.loaded = true;
  return original();
});

const settings = {
  enabled: false,
  bind: null,
  listening: false,
  startError: null,
  interfaces: [],
  hubName: "till",
  defaultPort: 47800,
  port: null,
  fingerprint: null,
  pinDigits: null,
  pairingOpen: false,
  paired: [],
};

describe("the cloud client and the LAN port at start", () => {
  it("load no schema until the first answer, and check that answer", async () => {
    const { createApiClient } = await import("./client");
    const { lanHubPort } = await import("../lan/lan-hub-port");
    const fetch = vi.fn(async () => new Response(JSON.stringify({ methods: "password" }), { status: 200 }));
    const client = createApiClient({ baseUrl: "https://cloud.test", fetch, getTokens: () => null });
    const lan = lanHubPort({ lanHubSettings: async () => settings } as unknown as LanCommands);
    expect(zod.loaded).toBe(false);

    await expect(client.auth.methods()).rejects.toMatchObject({ name: "ApiContractError" });
    expect(zod.loaded).toBe(true);
    await expect(lan.settings()).resolves.toEqual(settings);
  });
});
