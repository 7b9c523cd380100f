import { describe, expect, it } from "vitest";
import { createDesktopCommands } from "./commands";
import type { InvokeCommand } from "./invoke-command";

function recording(answer: unknown) {
  const calls: [string, unknown][] = [];
  const invokeCommand = (async (name: string, args?: Record<string, unknown>) => {
    calls.push([name, args]);
    return answer;
  }) as InvokeCommand;
  return { commands: createDesktopCommands(invokeCommand), calls };
}

describe("desktop commands", () => {
  it("sends byte parameters as number arrays", async () => {
    const { commands, calls } = recording(1);
    await commands.dbRun('INSERT INTO "t" VALUES (?, ?, ?)', [Uint8Array.of(0, 255), "x", null]);
    expect(calls).toEqual([["wendrilo_db_run", { sql: 'INSERT INTO "t" VALUES (?, ?, ?)', params: [[0, 255], "x", null] }]]);
  });

  it("sends the pepper digest as numbers and answers bytes", async () => {
    const { commands, calls } = recording([1, 2, 255]);
    const mac = await commands.devicePepperMac(new Uint8Array(32).fill(9));
    expect(mac).toEqual(Uint8Array.of(1, 2, 255));
    expect(calls[0]).toEqual(["wendrilo_device_pepper_mac", { keyId: "offline-pepper", digest: Array(32).fill(9) }]);
  });

  it.each([[[1, 256]], ["AQI="], [null]])("refuses a pepper answer of %j", async (answer) => {
    await expect(recording(answer).commands.devicePepperMac(new Uint8Array(32))).rejects.toThrow(TypeError);
  });

  it("sends LAN headers as [name, value] pairs in order and an absent body as null", async () => {
    const { commands, calls } = recording({});
    const headers = [["Accept", "application/json"], ["a", "1"], ["a", "2"]] as const;
    await commands.lanFetch("10.0.0.2", 8443, { method: "GET", path: "/api/sync/pull", headers });
    expect(calls[0]).toEqual([
      "wendrilo_lan_fetch",
      { host: "10.0.0.2", port: 8443, method: "GET", path: "/api/sync/pull", headers: [["Accept", "application/json"], ["a", "1"], ["a", "2"]], body: null },
    ]);
  });

  it("turns the hub off with no interface as a null bind", async () => {
    const { commands, calls } = recording({});
    await commands.lanHubConfigure(false, null);
    expect(calls[0]).toEqual(["wendrilo_lan_hub_configure", { enabled: false, bind: null }]);
  });
});
