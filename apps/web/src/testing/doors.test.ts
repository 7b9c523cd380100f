import { afterAll, describe, expect, it } from "vitest";
import { Doors } from "./doors";

describe("the native command harness", () => {
  const doors = new Doors();
  afterAll(() => doors.close());

  it.each(["WENDRILO_DB_OPEN", " wendrilo_db_open", "wendrilo_db_ope"])(
    "rejects %j as an unknown command, named as sent",
    async (name) => {
      expect(await doors.call(name, { filename: "a" })).toEqual({ ok: false, error: `Command ${name} not found` });
    },
  );

  it("answers a line that is not JSON with an error and keeps serving", async () => {
    doors.sendLine("{not json");
    expect(await doors.call("nope")).toEqual({ ok: false, error: "Command nope not found" });
    expect(doors.unmatched).toEqual([{ ok: false, error: expect.stringMatching(/^bad request: invalid JSON/) }]);
  });

  it("answers each of many requests sent at once exactly once", async () => {
    // Answers are written while the next requests are still being read.
    const busy = new Doors();
    const ids = Array.from({ length: 400 }, (_, i) => i);
    const answers = await Promise.all(ids.map(() => busy.call("wendrilo_db_close")));
    await busy.close();
    expect(answers.every((answer) => answer.ok && answer.value === null)).toBe(true);
    expect(busy.unmatched).toEqual([]);
  });
});
