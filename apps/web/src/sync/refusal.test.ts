import { describe, expect, it } from "vitest";
import { SyncAuthError, SyncRejectedError, SyncServerError } from "./errors";
import { refusalError } from "./refusal";

const reason = { detail: "The hub cannot reach the cloud", detailAr: "لا يصل المحور إلى السحابة" };

describe("refusals", () => {
  it.each([
    [401, { message: "device_revoked" }, SyncAuthError, "device_revoked"],
    [402, undefined, SyncAuthError, "http_402"],
    [403, { message: ["phone_verification_required", "x"] }, SyncAuthError, "phone_verification_required"],
    [408, "timeout", SyncServerError, "sync request failed with 408 (http_408)"],
    [429, { message: "" }, SyncServerError, "sync request failed with 429 (http_429)"],
    [500, { message: "boom", detail: "  ", detailAr: "x" }, SyncServerError, "sync request failed with 500 (boom)"],
    [503, { message: "lan_hub_cloud_unreachable", ...reason }, SyncServerError,
      "sync request failed with 503 (lan_hub_cloud_unreachable): The hub cannot reach the cloud"],
    [400, { message: "invalid_body" }, SyncRejectedError, "sync request rejected with 400 (invalid_body)"],
    [404, undefined, SyncRejectedError, "sync request rejected with 404 (http_404)"],
  ])("maps %i %j", (status, body, type, message) => {
    const error = refusalError(status, body);
    expect(error).toBeInstanceOf(type);
    expect(error.message).toBe(message);
  });

  it("carries the server's reason texts on a server error", () => {
    expect((refusalError(503, { message: "x", ...reason }) as SyncServerError).reason).toEqual({
      ar: reason.detailAr,
      en: reason.detail,
    });
  });

  it("carries the named events of a refused batch", () => {
    const error = refusalError(409, {
      message: "batch_conflict",
      rejections: [
        { eventId: "E1", tableName: "table_orders", action: "update", rowUid: "T1", reason: "stale" },
        { eventId: "", rowUid: "T2", reason: "unknown row" },
        { eventId: "E3", reason: "" },
      ],
    }) as SyncRejectedError;
    expect(error).toBeInstanceOf(SyncRejectedError);
    expect(error.rejections).toEqual([
      { eventId: "E1", tableName: "table_orders", action: "update", rowUid: "T1", reason: "stale" },
      { eventId: null, tableName: "?", action: "?", rowUid: "T2", reason: "unknown row" },
    ]);
    expect(error.message).toBe(
      "sync request rejected with 409 (batch_conflict): table_orders/update T1 — stale; ?/? T2 — unknown row",
    );
  });
});
