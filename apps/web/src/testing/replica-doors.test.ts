import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { Doors } from "./doors";

// The shop database commands as the page sends them: JSON text in, JSON text out.
describe("the shop database through the native command harness", () => {
  const dataHome = mkdtempSync(join(tmpdir(), "wendrilo-doors-"));
  const doors = new Doors({ ...process.env, XDG_DATA_HOME: dataHome });
  const dataDir = join(dataHome, "com.wendrilo.till");
  afterAll(async () => {
    await doors.close();
    rmSync(dataHome, { recursive: true, force: true });
  });

  it("accepts names up to 128 bytes and refuses the rest without touching the open database", async () => {
    const longest = "n".repeat(128);
    expect(await doors.invoke("wendrilo_db_open", { filename: longest })).toBe(join(dataDir, longest));
    await doors.invoke("wendrilo_db_exec", { sql: "CREATE TABLE t (a)" });
    for (const name of ["n".repeat(129), ".x", "a/b", "c:x", "a b", "café"]) {
      expect(await doors.call("wendrilo_db_open", { filename: name })).toEqual({
        ok: false,
        error: { code: "DATABASE_NAME_INVALID", message: `database file name "${name}" is not allowed` },
      });
    }
    expect(await doors.invoke("wendrilo_db_run", { sql: "INSERT INTO t VALUES (?)", params: [1] })).toBe(1);
  });

  it("opens in WAL with foreign keys off and synchronous FULL (a commit that answered survives a power cut)", async () => {
    await doors.invoke("wendrilo_db_open", { filename: "wendrilo-shop-1.sqlite3" });
    expect(
      await doors.invoke("wendrilo_db_select", {
        sql: "SELECT * FROM pragma_journal_mode(), pragma_foreign_keys(), pragma_synchronous()",
        params: [],
      }),
    ).toEqual([{ foreign_keys: 0, journal_mode: "wal", synchronous: 2 }]);
  });

  it("answers rows with keys in byte order, byte arrays as numbers and bad UTF-8 replaced", async () => {
    // JSON.parse keeps the members in the order of the answered text.
    const answer = await doors.call("wendrilo_db_select", { sql: "SELECT 2 AS b, 1 AS a", params: [] });
    expect(JSON.stringify(answer)).toBe('{"ok":true,"value":[{"a":1,"b":2}]}');
    const sql = "SELECT CAST(x'41ff' AS TEXT) AS t, ? AS b";
    expect(await doors.invoke("wendrilo_db_select", { sql, params: [[0, 255]] })).toEqual([{ b: [0, 255], t: "A\uFFFD" }]);
  });
});
