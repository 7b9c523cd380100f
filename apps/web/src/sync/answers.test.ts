import { describe, expect, it } from "vitest";
import { readManifest, readPullAnswer, readPushAnswer, readSnapshotPage } from "./answers";
import { SyncContractError } from "./errors";

const PATH = "/api/sync/pull?since=0&limit=500";
const event = (fields: Record<string, unknown> = {}) => ({
  eventId: "E1",
  version: 7,
  deviceUid: "D1",
  tableName: "products",
  action: "update",
  rowUid: "R1",
  payload: { name_ar: "شاي" },
  createdAt: "2025-01-01T00:00:00.000Z",
  ...fields,
});
const pull = (fields: Record<string, unknown>) => ({ events: [], latestVersion: 3, ...fields });

describe("reading answers", () => {
  // A body that holds none of the answer's members came from something on the way, not the sync service.
  const NONE_OF_PUSH = "expected any of `applied`, `duplicates`, `latestVersion`";
  it.each([
    ["a body that is not an object", () => readPullAnswer(PATH, [1]), "expected an object body", true],
    ["a text body", () => readPushAnswer(PATH, "oops"), "expected an object body", true],
    ["a push answer that is no body at all", () => readPushAnswer(PATH, undefined), "expected an object body", true],
    ["an empty push answer", () => readPushAnswer(PATH, {}), NONE_OF_PUSH, true],
    ["a gateway's own object", () => readPushAnswer(PATH, { ok: true }), NONE_OF_PUSH, true],
    ["a pull answer of other members", () => readPullAnswer(PATH, { status: "maintenance" }), "expected any of `events`, `latestVersion`", true],
    ["a manifest of other members", () => readManifest(PATH, { error: null }), "expected any of `version`, `tables`", true],
    ["events missing", () => readPullAnswer(PATH, { latestVersion: 1 }), "`events` must be an array", false],
    ["an unknown action", () => readPullAnswer(PATH, pull({ events: [event(), event({ action: "upsert" })] })), "unknown action `upsert`", false],
    ["a negative version", () => readPullAnswer(PATH, pull({ events: [event({ version: -1 })] })), "`events[].version` must be a non-negative safe integer", false],
    ["a version beyond safe integers", () => readPullAnswer(PATH, pull({ latestVersion: 2 ** 53 })), "`latestVersion` must be a non-negative safe integer", false],
    ["an empty row uid", () => readPullAnswer(PATH, pull({ events: [event({ rowUid: "" })] })), "`events[].rowUid` must be a non-empty string", false],
    ["a push answer without latestVersion", () => readPushAnswer(PATH, { applied: 2, duplicates: [], rejected: [] }), "`latestVersion` must be a non-negative safe integer", false],
    ["a push answer with applied in text", () => readPushAnswer(PATH, { applied: "2", duplicates: [], latestVersion: 0 }), "`applied` must be a non-negative safe integer", false],
    ["a push answer without duplicates", () => readPushAnswer(PATH, { applied: 2, latestVersion: 0 }), "`duplicates` must be an array", false],
    ["a push answer whose rejected is no list", () => readPushAnswer(PATH, { applied: 2, duplicates: [], latestVersion: 0, rejected: {} }), "`rejected` must be an array", false],
    ["a manifest table without a name", () => readManifest(PATH, { version: 1, tables: [{ rows: 2 }] }), "`tables[].table` must be a non-empty string", false],
    ["a snapshot page without rows", () => readSnapshotPage(PATH, { version: 1, table: "products" }), "`rows` must be an array", false],
    ["a snapshot page with a version in text", () => readSnapshotPage(PATH, { version: "1", table: "products", rows: [] }), "`version` must be a non-negative safe integer", false],
  ])("refuses %s, naming the path and the problem", (_, read, problem, foreign) => {
    let thrown: unknown = null;
    try {
      read();
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(SyncContractError);
    expect(thrown).toMatchObject({ message: `${PATH}: ${problem}`, foreign });
  });

  it("reads pulled events leniently where the wire allows it", () => {
    const answer = readPullAnswer(
      PATH,
      pull({
        events: [event({ payload: [1, 2], deviceUid: 5, createdAt: undefined }), event({ payload: null })],
        hasMore: "true",
        resyncRequired: 1,
      }),
    );
    expect(answer.events.map((e) => [e.payload, e.deviceUid, e.createdAt])).toEqual([
      [{}, "", ""],
      [{}, "D1", "2025-01-01T00:00:00.000Z"],
    ]);
    expect([answer.hasMore, answer.resyncRequired]).toEqual([false, false]);
    expect(readPullAnswer(PATH, pull({ hasMore: true })).hasMore).toBe(true);
  });

  it("keeps the push answer's rejections that name their event, those without a reason as \"rejected\"", () => {
    const answer = readPushAnswer(PATH, {
      applied: 0,
      duplicates: ["E9", 3],
      latestVersion: 0,
      relay: "lan",
      rejected: [
        { eventId: "E1", reason: "payload_not_object" },
        { tableName: "products", reason: "no id" },
        { eventId: "E2", reason: "" },
        { eventId: "E4", tableName: "invoices", action: "insert", rowUid: "I4" },
        { eventId: "", reason: "unnamed" },
        "E3",
      ],
    });
    expect(answer).toEqual({
      applied: 0,
      duplicates: ["E9"],
      latestVersion: 0,
      rejected: [
        { eventId: "E1", tableName: "?", action: "?", rowUid: "?", reason: "payload_not_object" },
        { eventId: "E2", tableName: "?", action: "?", rowUid: "?", reason: "rejected" },
        { eventId: "E4", tableName: "invoices", action: "insert", rowUid: "I4", reason: "rejected" },
      ],
    });
  });

  it("reads a manifest and a snapshot page", () => {
    expect(readManifest(PATH, { version: 4, tables: [{ table: "products", rows: "9" }] })).toEqual({
      version: 4,
      tables: [{ table: "products", rows: 0 }],
    });
    expect(
      readSnapshotPage(PATH, { version: 4, table: "products", rows: [{ uid: "A" }, [1], null, "x"], hasMore: true, nextAfter: 3 }),
    ).toEqual({ version: 4, table: "products", rows: [{ uid: "A" }], hasMore: true, nextAfter: null });
  });
});
