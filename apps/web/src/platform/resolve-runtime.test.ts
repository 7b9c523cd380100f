import { afterEach, describe, expect, it, vi } from "vitest";
import { NO_CAPABILITIES } from "./capabilities";
import { buildDesktopRuntime } from "./desktop/bridge";
import { PlatformUnsupportedError } from "./errors";
import type { InvokeFn } from "./native-invoker";
import { resolveHostRuntime } from "./resolve-runtime";
import * as webPlatform from "./web/platform";

const desktop = { __WENDRILO_DESKTOP__: true };

afterEach(() => {
  vi.restoreAllMocks();
});

describe("resolveHostRuntime", () => {
  it("falls back to the web ports when the desktop bridge cannot be built", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const runtime = await resolveHostRuntime({ scope: desktop, buildDesktop: () => Promise.reject(new Error("chunk 404")) });
    expect(runtime.kind).toBe("web");
    expect(warn).toHaveBeenCalledWith("[wendrilo] desktop runtime unavailable; falling back to web ports", expect.any(Error));
  });

  it("runs a page inside an Android shell on the web ports", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const scope = { Capacitor: { isNativePlatform: () => true } };
    await expect(resolveHostRuntime({ scope })).resolves.toMatchObject({ kind: "web" });
    expect(warn).toHaveBeenCalledWith(
      "[wendrilo] android runtime unavailable; falling back to web ports",
      expect.any(PlatformUnsupportedError),
    );
  });

  it.each([
    [{ navigator: { serial: {} } }, false],
    [{ navigator: {} }, false],
  ])("gives a plain browser printing, and no live scale while it has no scale reader", async (scope, liveScale) => {
    const runtime = await resolveHostRuntime({ scope });
    expect(runtime.kind).toBe("web");
    expect(runtime.capabilities).toEqual({ ...NO_CAPABILITIES, printing: true, liveScale });
    expect(Object.isFrozen(runtime)).toBe(true);
  });

  it("resolves once, and tries again after a failed resolution", async () => {
    const build = vi.spyOn(webPlatform, "createWebPlatform").mockImplementationOnce(() => {
      throw new Error("storage blocked");
    });
    await expect(resolveHostRuntime()).rejects.toThrow("storage blocked");
    const first = await resolveHostRuntime();
    await expect(resolveHostRuntime()).resolves.toBe(first);
    expect(build).toHaveBeenCalledTimes(2);
  });
});

describe("desktop runtime", () => {
  const withHubView = (answer: () => Promise<unknown>): InvokeFn => (command) =>
    command === "wendrilo_lan_hub_settings" ? answer() : Promise.reject(new Error(command));

  it.each([
    [true, true],
    ["true", false],
    [1, false],
  ])("takes listening %j as %j", async (listening, expected) => {
    const runtime = await buildDesktopRuntime(withHubView(async () => ({ enabled: true, listening })));
    expect(runtime.kind).toBe("desktop");
    expect(runtime.capabilities).toEqual({
      ...NO_CAPABILITIES,
      printing: true,
      rawPrinting: true,
      cashDrawer: true,
      hardwareId: true,
      autoUpdate: true,
      lanHubListening: expected,
    });
  });

  it("counts a failed hub read as not listening, and says so", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const runtime = await buildDesktopRuntime(withHubView(() => Promise.reject("Command wendrilo_lan_hub_settings not found")));
    expect(runtime.capabilities.lanHubListening).toBe(false);
    expect(warn).toHaveBeenCalledWith(
      "[wendrilo] could not read whether this device's LAN hub is listening",
      expect.objectContaining({ code: "IPC_FAILED" }),
    );
  });

  it("refuses LAN discovery and the scale with the platform's texts", async () => {
    const { platform } = await buildDesktopRuntime(withHubView(async () => null));
    await expect(platform.lan.discover()).rejects.toThrow(
      '[@wendrilo/platform] "lanHubDiscovery" is not available on the "desktop" platform: LAN hub discovery arrives in M11; check capabilities.lanHubDiscovery first',
    );
    await expect(platform.scale.readStable()).rejects.toMatchObject({
      name: "PlatformUnsupportedError",
      feature: "liveScale",
      platform: "desktop",
    });
    expect([platform.scale.isSupported(), platform.scale.paired()]).toEqual([false, null]);
  });
});
