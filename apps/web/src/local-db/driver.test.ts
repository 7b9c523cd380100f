import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createDesktopSqliteDriver, DriverClosedError, DriverDestroyedError, type SqliteDriver } from "./driver";
import type { StatementDriver } from "./statement-driver";
import { TransactionOverError } from "./transaction";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("the desktop driver through the real commands", () => {
  let doors: ReplicaDoors;
  let driver: SqliteDriver;

  beforeEach(async () => {
    doors = new ReplicaDoors();
    driver = await createDesktopSqliteDriver("wendrilo-a.sqlite3", doors.commands);
    await driver.exec(`CREATE TABLE "t" ("n" INTEGER, "b" BLOB)`);
  });
  afterEach(() => doors.close());

  const numbers = async (d = driver) => (await d.all<{ n: number }>(`SELECT "n" FROM "t" ORDER BY "n"`)).map((r) => r.n);

  it("answers the opened path and converts byte arrays both ways", async () => {
    expect(driver.path).toBe(doors.filePath("wendrilo-a.sqlite3"));
    expect(await driver.run(`INSERT INTO "t" ("n", "b") VALUES (?, ?)`, [1, new Uint8Array([0, 255])])).toEqual({ changes: 1 });
    expect(await driver.get(`SELECT "b" FROM "t"`)).toEqual({ b: [0, 255] });
    expect(await driver.get(`SELECT "b" FROM "t" WHERE "n" = 2`)).toBeUndefined();
  });

  it("undoes a transaction that a reloaded page left open on the connection", async () => {
    await driver.exec("BEGIN IMMEDIATE");
    await driver.run(`INSERT INTO "t" ("n") VALUES (7)`);
    // A new page reaches the same native connection through its own command wrappers.
    const reloaded = await createDesktopSqliteDriver("wendrilo-a.sqlite3", { ...doors.commands });
    await reloaded.transaction((tx) => tx.run(`INSERT INTO "t" ("n") VALUES (8)`));
    expect(await numbers(reloaded)).toEqual([8]);
  });

  it("runs transactions started together one after the other, and a failed one does not block the next", async () => {
    const order: string[] = [];
    const first = driver.transaction(async (tx) => {
      order.push("first begins");
      await tx.run(`INSERT INTO "t" ("n") VALUES (1)`);
      await new Promise((resolve) => setTimeout(resolve, 20));
      order.push("first fails");
      throw new Error("first gives up");
    });
    const second = driver.transaction(async (tx) => {
      order.push("second begins");
      await tx.run(`INSERT INTO "t" ("n") VALUES (2)`);
      return "second done";
    });
    await expect(first).rejects.toThrow("first gives up");
    expect(await second).toBe("second done");
    expect(order).toEqual(["first begins", "first fails", "second begins"]);
    expect(await numbers()).toEqual([2]);
  });

  it("rolls back once after a failing COMMIT and answers the COMMIT's error", async () => {
    const commitError = { code: "DATABASE_ERROR", message: "local database error: disk I/O error" };
    doors.intercept = ({ command, args }) =>
      command === "wendrilo_db_exec" && args?.sql === "COMMIT" ? commitError : undefined;
    const before = doors.calls.length;
    await expect(driver.transaction((tx) => tx.run(`INSERT INTO "t" ("n") VALUES (7)`))).rejects.toMatchObject({
      name: "DesktopError",
      ...commitError,
    });
    const rollbacks = doors.calls.slice(before).filter((call) => call.args?.sql === "ROLLBACK");
    expect(rollbacks).toHaveLength(1);
    doors.intercept = undefined;
    expect(await numbers()).toEqual([]);
  });

  it("destroys once, and afterwards refuses every call without reaching the native side", async () => {
    await Promise.all([driver.destroy(), driver.destroy()]);
    await driver.destroy();
    expect(doors.count("wendrilo_db_destroy")).toBe(1);
    const before = doors.calls.length;
    const calls: [string, () => Promise<unknown>][] = [
      ["exec", () => driver.exec(`DELETE FROM "t"`)],
      ["run", () => driver.run(`INSERT INTO "t" ("n") VALUES (1)`)],
      ["all", () => driver.all(`SELECT 1`)],
      ["get", () => driver.get(`SELECT 1`)],
      ["transaction", () => driver.transaction(async () => undefined)],
      ["close", () => driver.close()],
    ];
    for (const [, call] of calls) await expect(call()).rejects.toBeInstanceOf(DriverDestroyedError);
    expect(doors.calls.length).toBe(before);
  });

  it("stops a driver from touching the file once another shop's database is opened", async () => {
    const other = await createDesktopSqliteDriver("wendrilo-b.sqlite3", doors.commands);
    await other.exec(`CREATE TABLE "t" ("n" INTEGER)`);
    const before = doors.calls.length;
    await expect(driver.run(`INSERT INTO "t" ("n") VALUES (1)`)).rejects.toBeInstanceOf(DriverClosedError);
    await expect(driver.close()).rejects.toBeInstanceOf(DriverClosedError);
    expect(doors.calls.length).toBe(before);
    expect(await numbers(other)).toEqual([]);
  });

  it("erases another file by the destroy command alone and leaves the open one open", async () => {
    const other = await createDesktopSqliteDriver("wendrilo-b.sqlite3", doors.commands);
    const shopA = await createDesktopSqliteDriver("wendrilo-a.sqlite3", doors.commands);
    const opens = doors.count("wendrilo_db_open");
    await other.destroy();
    expect(doors.count("wendrilo_db_open")).toBe(opens);
    await shopA.run(`INSERT INTO "t" ("n") VALUES (3)`);
    expect(await numbers(shopA)).toEqual([3]);
  });

  describe("statements sent together", () => {
    const insert = `INSERT INTO "o" ("name", "seq") VALUES (?, (SELECT COALESCE(MAX("seq"), 0) + 1 FROM "o"))`;
    const names = async () => (await driver.all<{ name: string }>(`SELECT "name" FROM "o" ORDER BY "seq"`)).map((r) => r.name);
    const sentAfterTheWrites = (rollbackAt: number) =>
      doors.calls.every((call, i) => call.command !== "wendrilo_db_run" || i < rollbackAt);

    beforeEach(() => driver.exec(`CREATE TABLE "o" ("name" TEXT UNIQUE, "seq" INTEGER)`));

    it("run in the order they were sent, inside a transaction and outside one", async () => {
      const letters = Array.from({ length: 40 }, (_, i) => `n${i}`);
      await Promise.all(letters.slice(0, 20).map((name) => driver.run(insert, [name])));
      await driver.transaction((tx) => Promise.all(letters.slice(20).map((name) => tx.run(insert, [name]))));
      expect(await names()).toEqual(letters);
    });

    // A phase of writes sent without awaiting each; one of them fails.
    const failing: { name: string; phase: (tx: StatementDriver) => Promise<unknown>; error: RegExp }[] = [
      {
        name: "the first write fails, awaited together",
        phase: (tx) => Promise.all([tx.run(insert, ["x"]), tx.run(insert, ["x"]), tx.run(insert, ["y"])]),
        error: /UNIQUE constraint failed/,
      },
      {
        name: "a write in the middle fails, awaited together",
        phase: (tx) => Promise.all(["a", "b", "a", "c", "d"].map((name) => tx.run(insert, [name]))),
        error: /UNIQUE constraint failed/,
      },
      {
        name: "the function gives up with its writes still on their way",
        phase: async (tx) => {
          for (const name of ["a", "b", "c"]) void tx.run(insert, [name]);
          throw new Error("the cart changed");
        },
        error: /the cart changed/,
      },
      {
        name: "a write that ends the transaction itself, with writes sent after it",
        phase: (tx) =>
          Promise.all([
            tx.run(insert, ["a"]),
            tx.run(`INSERT OR ROLLBACK INTO "o" ("name", "seq") VALUES ('a', 0)`),
            tx.run(insert, ["b"]),
            tx.run(insert, ["c"]),
          ]),
        error: /UNIQUE constraint failed/,
      },
    ];
    it.each(failing)("commit nothing when $name, and the ROLLBACK runs after the writes", async ({ phase, error }) => {
      await driver.run(insert, ["kept"]);
      const before = doors.calls.length;
      await expect(driver.transaction(async (tx) => void (await phase(tx)))).rejects.toThrow(error);
      const sent = doors.calls.slice(before).map((call) => String(call.args?.sql ?? call.command));
      expect(sent).not.toContain("COMMIT");
      const rollbackAt = before + sent.indexOf("ROLLBACK");
      expect(rollbackAt).toBeGreaterThan(before);
      expect(sentAfterTheWrites(rollbackAt)).toBe(true);
      expect(await names()).toEqual(["kept"]);
      // The connection writes normally afterwards.
      await driver.transaction((tx) => tx.run(insert, ["next"]));
      expect(await names()).toEqual(["kept", "next"]);
    });

    // The last phase takes the COMMIT along without waiting for the writes' answers: the database commits it
    // only when every statement since the BEGIN succeeded, whatever the function does with a failure.
    const lastPhases: { name: string; sold: string[]; catches?: boolean; error?: RegExp; committed: string[] }[] = [
      { name: "every write succeeds", sold: ["a", "b", "c"], committed: ["kept", "a", "b", "c"] },
      { name: "a write in the middle fails", sold: ["a", "kept", "c"], error: /UNIQUE constraint failed/, committed: ["kept"] },
      {
        name: "the function swallows the failed write",
        sold: ["a", "kept", "c"],
        catches: true,
        error: /a statement of the transaction failed, so it is not committed/,
        committed: ["kept"],
      },
    ];
    it.each(lastPhases)("a COMMIT sent with the writes commits whole or not at all: $name", async ({ sold, catches, error, committed }) => {
      await driver.run(insert, ["kept"]);
      const before = doors.calls.length;
      const posting = driver.transaction(async (tx) => {
        const sent = sold.map((name) => tx.run(insert, [name]).catch((e: unknown) => (catches ? undefined : Promise.reject(e))));
        tx.commitBehind?.();
        await Promise.all(sent);
      });
      if (error) await expect(posting).rejects.toThrow(error);
      else await posting;
      const sent = doors.calls.slice(before).map((call) => String(call.args?.sql ?? call.command));
      expect(sent.slice(0, sold.length + 2)).toEqual(["BEGIN IMMEDIATE", ...sold.map(() => insert), "COMMIT"]);
      expect(await names()).toEqual(committed);
      await driver.transaction((tx) => tx.run(insert, ["next"]));
      expect(await names()).toEqual([...committed, "next"]);
    });

    it("refuses a statement sent through a transaction that has ended", async () => {
      let leaked: StatementDriver | undefined;
      await driver.transaction(async (tx) => {
        leaked = tx;
      });
      await expect(leaked!.run(insert, ["late"])).rejects.toBeInstanceOf(TransactionOverError);
      expect(await names()).toEqual([]);
    });
  });
});
