import { afterEach, describe, expect, it, vi } from "vitest";
import { cloudBaseUrl } from "./base-url";

describe("the cloud's address", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [undefined, "https://api.wendrilo.app"],
    ["", "https://api.wendrilo.app"],
    [" http://127.0.0.1:8787// ", "http://127.0.0.1:8787"],
    ["same-origin", "https://till1.local:7431"],
  ])("built with %j it is %s", (configured, expected) => {
    vi.stubGlobal("location", { origin: "https://till1.local:7431" });
    expect(cloudBaseUrl(configured)).toBe(expected);
  });
});
