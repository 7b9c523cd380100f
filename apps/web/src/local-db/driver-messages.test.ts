// How many messages a transaction's statements cost on the desktop: the road
// from the driver to the shell's invoke stays within the turn a statement is
// sent in, so the shell gathers a phase's statements into one message, and the
// first phase travels with the BEGIN.
import { describe, expect, it } from "vitest";
import { createDesktopCommands } from "../platform/desktop/commands";
import { createInvokeCommand } from "../platform/desktop/invoke-command";
import { createNativeInvoker, type InvokeFn } from "../platform/native-invoker";
import { createDesktopSqliteDriver } from "./driver";
import { TransactionOverError } from "./transaction";

// A stand-in for the window shell's invoke: the calls of one turn become one
// message; each answers on its own, as the native side does.
function gatheringShell() {
  const messages: string[][] = [];
  let gathered: string[] = [];
  const invoke: InvokeFn = async (command, args) => {
    const { sql } = (args ?? {}) as { sql?: string };
    gathered.push(sql ?? command);
    if (gathered.length === 1) {
      queueMicrotask(() => {
        messages.push(gathered);
        gathered = [];
      });
    }
    await new Promise((resolve) => setTimeout(resolve, 1));
    if (command === "wendrilo_db_select") return [{ n: 1 }];
    if (command === "wendrilo_db_run") return 1;
    return command === "wendrilo_db_open" ? "/data/shop.sqlite3" : null;
  };
  return { invoke, messages };
}

// A driver on that shell, its opening's messages forgotten.
async function gatheredDriver() {
  const shell = gatheringShell();
  const native = createNativeInvoker({ load: async () => shell.invoke });
  const driver = await createDesktopSqliteDriver("shop.sqlite3", createDesktopCommands(createInvokeCommand(native)));
  shell.messages.length = 0;
  return { shell, driver };
}

describe("the desktop driver's messages", () => {
  it("sends each phase of a transaction as one message", async () => {
    const { shell, driver } = await gatheredDriver();

    await driver.transaction(async (tx) => {
      const [a, b] = await Promise.all([tx.get("SELECT a"), tx.all("SELECT b"), tx.get("SELECT c")]);
      expect([a, b]).toEqual([{ n: 1 }, [{ n: 1 }]]);
      await Promise.all(["INSERT 1", "INSERT 2", "UPDATE 3"].map((sql) => tx.run(sql)));
    });
    expect(shell.messages).toEqual([
      ["BEGIN IMMEDIATE", "SELECT a", "SELECT b", "SELECT c"],
      ["INSERT 1", "INSERT 2", "UPDATE 3"],
      ["COMMIT"],
    ]);
  });

  it("sends a last phase of writes with the COMMIT, and nothing after it", async () => {
    const { shell, driver } = await gatheredDriver();

    await driver.transaction(async (tx) => {
      await tx.get("SELECT a");
      const sent = ["INSERT 1", "INSERT 2"].map((sql) => tx.run(sql));
      tx.commitBehind?.();
      await expect(tx.run("INSERT 3")).rejects.toBeInstanceOf(TransactionOverError);
      await Promise.all(sent);
    });
    expect(shell.messages).toEqual([["BEGIN IMMEDIATE", "SELECT a"], ["INSERT 1", "INSERT 2", "COMMIT"]]);
  });
});
