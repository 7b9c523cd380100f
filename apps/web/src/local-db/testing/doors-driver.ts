// A SqliteDriver over the native harness, so data-layer tests send every
// statement through the real doors: the statement gate, the conversions, SQLite.
// Failures arrive as the page sees them, as DesktopError.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createDesktopCommands } from "../../platform/desktop/commands";
import { createInvokeCommand } from "../../platform/desktop/invoke-command";
import { Doors, doorsPath } from "../../testing/doors";
import type { Row, SqliteDriver, SqlValue } from "../sqlite-driver";

type DesktopCommands = ReturnType<typeof createDesktopCommands>;

class DoorsDriver implements SqliteDriver {
  constructor(private readonly commands: DesktopCommands) {}

  exec(sql: string): Promise<void> {
    return this.commands.dbExec(sql);
  }

  async run(sql: string, params: readonly SqlValue[] = []): Promise<{ changes: number }> {
    return { changes: await this.commands.dbRun(sql, params) };
  }

  async all<T extends Row = Row>(sql: string, params: readonly SqlValue[] = []): Promise<T[]> {
    return (await this.commands.dbSelect(sql, params)) as T[];
  }

  async get<T extends Row = Row>(sql: string, params: readonly SqlValue[] = []): Promise<T | undefined> {
    return (await this.all<T>(sql, params))[0];
  }

  async transaction<T>(fn: (driver: SqliteDriver) => Promise<T>): Promise<T> {
    await this.exec("BEGIN IMMEDIATE");
    try {
      const result = await fn(this);
      await this.exec("COMMIT");
      return result;
    } catch (error) {
      await this.exec("ROLLBACK").catch(() => undefined);
      throw error;
    }
  }
}

/** One harness process with its own application-data directory. */
export class DoorsReplicas {
  private readonly dataHome = mkdtempSync(join(tmpdir(), "wendrilo-replica-"));
  readonly doors = new Doors({ ...process.env, XDG_DATA_HOME: this.dataHome });
  // The page's own command layer, so parameters and failures take the form they take in the program.
  private readonly commands = createDesktopCommands(
    createInvokeCommand((cmd, args) => this.doors.invoke(cmd, args as Record<string, unknown>)),
  );

  /** Whether this build of the harness has the shop database commands. */
  async available(): Promise<boolean> {
    const answer = await this.doors.call("wendrilo_db_close");
    return answer.ok;
  }

  /** Opens (or creates) a database file by name; the harness holds one open file at a time. */
  async open(fileName: string): Promise<SqliteDriver> {
    await this.commands.dbOpen(fileName);
    return new DoorsDriver(this.commands);
  }

  async close(): Promise<void> {
    await this.doors.close();
    rmSync(this.dataHome, { recursive: true, force: true });
  }
}

/** Whether the built harness exists and has the shop database commands (tests skip otherwise). */
export async function replicaDoorsReady(): Promise<boolean> {
  if (!existsSync(doorsPath)) return false;
  const replicas = new DoorsReplicas();
  try {
    return await replicas.available();
  } finally {
    await replicas.close();
  }
}
