// A SqliteDriver over the native harness, so data-layer tests send every
// statement through the real doors: the statement gate, the conversions, SQLite.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Doors, doorsPath } from "../../testing/doors";
import type { Row, SqliteDriver, SqlParam } from "../sqlite-driver";

/** A rejected command, with the code of its CommandError. */
export class DoorsCommandError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = "DoorsCommandError";
  }
}

async function invoke(doors: Doors, cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  const answer = await doors.call(cmd, args);
  if (answer.ok) return answer.value;
  const error = answer.error as { code?: string; message?: string } | string;
  if (typeof error === "string") throw new DoorsCommandError("IPC_FAILED", error);
  throw new DoorsCommandError(error.code ?? "IPC_FAILED", error.message ?? "");
}

const wire = (params: readonly SqlParam[]) => params.map((p) => (p instanceof Uint8Array ? Array.from(p) : p));

class DoorsDriver implements SqliteDriver {
  constructor(private readonly doors: Doors) {}

  async exec(sql: string): Promise<void> {
    await invoke(this.doors, "wendrilo_db_exec", { sql });
  }

  async run(sql: string, params: readonly SqlParam[] = []): Promise<{ changes: number }> {
    return { changes: (await invoke(this.doors, "wendrilo_db_run", { sql, params: wire(params) })) as number };
  }

  async all<T extends Row = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T[]> {
    return (await invoke(this.doors, "wendrilo_db_select", { sql, params: wire(params) })) as T[];
  }

  async get<T extends Row = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T | undefined> {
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

  /** Whether this build of the harness has the shop database commands. */
  async available(): Promise<boolean> {
    const answer = await this.doors.call("wendrilo_db_close");
    return answer.ok;
  }

  /** Opens (or creates) a database file by name; the harness holds one open file at a time. */
  async open(fileName: string): Promise<SqliteDriver> {
    await invoke(this.doors, "wendrilo_db_open", { filename: fileName });
    return new DoorsDriver(this.doors);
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
