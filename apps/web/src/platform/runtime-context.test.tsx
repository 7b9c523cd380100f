// @vitest-environment happy-dom
import { createShownDocuments } from "./shown-documents";
import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NO_CAPABILITIES } from "./capabilities";
import { createCurrentPrinter } from "./receipt-printer";
import type { HostRuntime } from "./host-runtime";
import { HostRuntimeProvider, useHostRuntime, type HostRuntimeState } from "./runtime-context";
import { createWebPlatform } from "./web/platform";

function renderProvider(resolve: () => Promise<HostRuntime>, onHardwareId?: (id: string) => void) {
  const seen: HostRuntimeState[] = [];
  function Probe() {
    seen.push(useHostRuntime());
    return null;
  }
  render(
    <HostRuntimeProvider resolve={resolve} onHardwareId={onHardwareId}>
      <Probe />
    </HostRuntimeProvider>,
  );
  return seen;
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("HostRuntimeProvider", () => {
  it("offers no capabilities until the runtime resolves, then the runtime's", async () => {
    const platform = createWebPlatform({ navigator: {} });
    const runtime: HostRuntime = {
      kind: "web",
      platform,
      capabilities: platform.capabilities,
      currentPrinter: createCurrentPrinter(),
      shownDocuments: createShownDocuments(),
      createSqliteDriver: () => Promise.reject(new Error("no database in this test")),
    };
    let settle!: (runtime: HostRuntime) => void;
    const seen = renderProvider(() => new Promise((resolve) => (settle = resolve)));
    expect(seen.at(-1)).toEqual({ runtime: null, capabilities: NO_CAPABILITIES });
    await act(async () => settle(runtime));
    expect(seen.at(-1)).toEqual({ runtime, capabilities: platform.capabilities });
  });

  it("hands the host's hardware id to the cloud client once it is read", async () => {
    const platform = { ...createWebPlatform({ navigator: {} }), hardwareId: { get: async () => "HW-7" } };
    const runtime: HostRuntime = {
      kind: "desktop",
      platform,
      capabilities: platform.capabilities,
      currentPrinter: createCurrentPrinter(),
      shownDocuments: createShownDocuments(),
      createSqliteDriver: () => Promise.reject(new Error("no database in this test")),
    };
    const heard: string[] = [];
    renderProvider(async () => runtime, (id) => heard.push(id));
    await act(async () => {});
    expect(heard).toEqual(["HW-7"]);
  });

  it("logs a runtime that fails to resolve and keeps the page running", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const seen = renderProvider(() => Promise.reject(new Error("boom")));
    await act(async () => {});
    expect(warn).toHaveBeenCalledWith("[wendrilo] host runtime failed to resolve", expect.any(Error));
    expect(seen.at(-1)?.runtime).toBeNull();
  });
});
