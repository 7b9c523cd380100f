import { describe, expect, it } from "vitest";
import { PlatformUnsupportedError } from "../errors";
import { createWebPlatform } from "./platform";

describe("the web platform", () => {
  it.each([
    ["a browser that can open serial ports", { navigator: { serial: {} } }],
    ["one that cannot", { navigator: {} }],
  ])("claims a live scale only where its scale port answers, in %s", async (_label, scope) => {
    const platform = createWebPlatform(scope);
    expect(platform.capabilities.liveScale).toBe(false);
    expect(platform.scale.isSupported()).toBe(false);
    await expect(platform.scale.readStable()).rejects.toBeInstanceOf(PlatformUnsupportedError);
  });
});
