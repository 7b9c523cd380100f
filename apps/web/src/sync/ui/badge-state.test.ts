import { describe, expect, it } from "vitest";
import { initialStatus, type SyncStatus } from "../engine/status";
import { badgeState } from "./badge-state";

const status = (change: Partial<SyncStatus>): SyncStatus => ({ ...initialStatus(true), ...change });
const refused = [{ eventId: "E", tableName: "invoices", action: "insert", rowUid: "I", reason: "x" }];

describe("the sync badge", () => {
  it.each([
    ["not attached, online", { attached: false }, {}, "online"],
    ["not attached, offline", { attached: false, online: false }, {}, "offline"],
    ["storage before everything", { durable: false }, { rejected: refused, phase: "blocked" }, "storage"],
    ["refused before blocked", {}, { rejected: refused, phase: "blocked" }, "refused"],
    ["blocked before a stale count", {}, { phase: "blocked", pendingStale: true }, "blocked"],
    ["a stale count before loading", {}, { pendingStale: true, snapshotPending: true }, "pendingUnknown"],
    ["loading the shop while syncing", {}, { snapshotPending: true, phase: "syncing" }, "loadingShop"],
    ["not loading the shop in error", {}, { snapshotPending: true, phase: "error" }, "error"],
    ["loading the shop needs the network", { online: false }, { snapshotPending: true, phase: "syncing" }, "syncing"],
    ["syncing", {}, { phase: "syncing", pending: 3 }, "syncing"],
    ["failed before pending", {}, { phase: "error", pending: 3 }, "error"],
    ["offline with pending", { online: false }, { phase: "offline", pending: 3 }, "offline"],
    ["synced", {}, { lastSyncedAt: 5 }, "synced"],
    ["nothing to send before the first sync", {}, {}, "nothingToSend"],
  ])("%s", (_, input, change, kind) => {
    expect(badgeState({ attached: true, online: true, durable: true, ...input, status: status(change as Partial<SyncStatus>) }).kind).toBe(kind);
  });

  it("counts what waits", () => {
    expect(badgeState({ attached: true, online: true, durable: true, status: status({ pending: 4, lastSyncedAt: 1 }) })).toEqual({
      kind: "pending",
      count: 4,
    });
  });
});
