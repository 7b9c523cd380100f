import { describe, expect, it } from "vitest";
import type { PushAnswer } from "./answers";
import type { PushEvent } from "./events";
import { accountForPush } from "./push-account";

const batch: PushEvent[] = ["E1", "E2", "E3"].map((eventId) => ({ eventId, tableName: "products", action: "insert", rowUid: eventId, payload: {} }));
const answer = (fields: Partial<PushAnswer>): PushAnswer => ({ applied: 0, duplicates: [], latestVersion: 9, rejected: [], ...fields });
const rejection = (eventId: string) => ({ eventId, tableName: "?", action: "?", rowUid: "?", reason: "stale" });

describe("what a push answer settles", () => {
  it.each([
    ["every event counted as applied", answer({ applied: 3 }), ["E1", "E2", "E3"], []],
    ["duplicates, a rejection and the rest counted", answer({ applied: 1, duplicates: ["E1", "X9"], rejected: [rejection("E2")] }), ["E1", "E2", "E3"], ["E2"]],
    ["named events, the rest not counted", answer({ applied: 0, duplicates: ["E1"], rejected: [rejection("E2")] }), ["E1", "E2"], ["E2"]],
    ["a count short of the rest", answer({ applied: 2 }), [], []],
    ["a count beyond the batch", answer({ applied: 4 }), [], []],
    ["a rejection of another batch's event", answer({ applied: 3, rejected: [rejection("X9")] }), ["E1", "E2", "E3"], []],
  ])("%s", (_, given, settled, rejected) => {
    const account = accountForPush(batch, given);
    expect(account.settled.sort()).toEqual(settled);
    expect(account.rejected.map((r) => r.eventId)).toEqual(rejected);
  });
});
