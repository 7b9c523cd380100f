import { describe, expect, it } from "vitest";
import type { SyncErrorKind } from "../engine/status";
import { connectionState } from "./connection-state";

describe("the connection the sync details name", () => {
  it.each([
    [true, null, "online"],
    [false, null, "offline"],
    [false, "network", "offline"],
    [true, "network", "unreachable"],
    [true, "server", "unreachable"],
    // The cloud answered, only not as hoped: it was reached.
    [true, "rejected", "online"],
    [true, "auth", "online"],
  ] as const)("network %s, last error %s: %s", (online, lastError, expected) => {
    expect(connectionState(online, { lastError: lastError as SyncErrorKind | null })).toBe(expected);
  });
});
