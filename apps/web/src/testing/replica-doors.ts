// The real shop database commands for data-layer tests: one harness process
// with its own application-data directory, reached through the bridge's own
// command wrappers, with a record of every command it was asked to run. Every
// statement goes through the real doors: the statement gate, the conversions, SQLite.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createDesktopSqliteDriver, type SqliteDriver } from "../local-db/driver";
import { createDesktopCommands } from "../platform/desktop/commands";
import { createInvokeCommand } from "../platform/desktop/invoke-command";
import { Doors, doorsPath } from "./doors";

export interface CommandCall {
  command: string;
  args?: Record<string, unknown>;
  /** The harness's rejection, once it refused the call. */
  refusal?: unknown;
}

const INJECTED_FAILURE = `SELECT * FROM "an injected failure"`;

export class ReplicaDoors {
  readonly dataHome = mkdtempSync(join(tmpdir(), "wendrilo-data-"));
  private readonly doors = new Doors({ ...process.env, XDG_DATA_HOME: this.dataHome });
  readonly calls: CommandCall[] = [];
  /**
   * When it answers a rejection value for a call, the call is rejected with it and never reaches the harness.
   * A statement that fails in its stead does, so the database knows of the failure as it knows of its own:
   * a COMMIT that asks for the whole transaction is refused after it.
   */
  intercept: ((call: CommandCall) => unknown) | undefined;

  readonly commands = createDesktopCommands(
    createInvokeCommand(async (command, args) => {
      const call: CommandCall = { command, args: args as Record<string, unknown> | undefined };
      this.calls.push(call);
      const injected = this.intercept?.(call);
      if (injected !== undefined) {
        await this.doors.invoke("wendrilo_db_select", { sql: INJECTED_FAILURE, params: [] }).catch(() => undefined);
        throw injected;
      }
      return this.doors.invoke(command, call.args).catch((refusal: unknown) => {
        call.refusal = refusal;
        throw refusal;
      });
    }),
  );

  /**
   * Runs the work and answers the statements it sent, grouped by the turn of the page they were sent in: the
   * bridge carries the calls of one turn as one message, so each group is one round trip.
   */
  async turns<T>(work: () => Promise<T>): Promise<{ result: T; turns: string[][] }> {
    const turns: string[][] = [];
    let open: string[] | null = null;
    const before = this.intercept;
    this.intercept = (call) => {
      if (!open) {
        turns.push((open = []));
        queueMicrotask(() => (open = null));
      }
      open.push(String(call.args?.sql ?? call.command));
      return before?.(call);
    };
    try {
      return { result: await work(), turns };
    } finally {
      this.intercept = before;
    }
  }

  /** Opens (or creates) a database file by name with the desktop driver; opening another file closes this one. */
  open(fileName: string): Promise<SqliteDriver> {
    return createDesktopSqliteDriver(fileName, this.commands);
  }

  /** Where the harness keeps a database file of this name. */
  filePath(fileName: string): string {
    return join(this.dataHome, "com.wendrilo.till", fileName);
  }

  /** How many times a command was called so far. */
  count(command: string): number {
    return this.calls.filter((call) => call.command === command).length;
  }

  /** Whether this build of the harness has the shop database commands. */
  async available(): Promise<boolean> {
    return (await this.doors.call("wendrilo_db_close")).ok;
  }

  async close(): Promise<void> {
    await this.doors.close();
    rmSync(this.dataHome, { recursive: true, force: true });
  }
}

/** Whether the built harness exists and has the shop database commands (tests skip otherwise). */
export async function replicaDoorsReady(): Promise<boolean> {
  if (!existsSync(doorsPath)) return false;
  const doors = new ReplicaDoors();
  try {
    return await doors.available();
  } finally {
    await doors.close();
  }
}
