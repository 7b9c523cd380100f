// The real shop database commands for data-layer tests: one harness process
// with its own application-data directory, an invoke function shaped like the
// bridge's command wrapper, and a record of every command it was asked to run.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Doors, doorsPath } from "./doors";

export interface CommandCall {
  command: string;
  args?: Record<string, unknown>;
}

class CommandFailure extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = "DesktopError";
  }
}

export class ReplicaDoors {
  readonly dataHome = mkdtempSync(join(tmpdir(), "wendrilo-data-"));
  private readonly doors = new Doors({ ...process.env, XDG_DATA_HOME: this.dataHome });
  readonly calls: CommandCall[] = [];
  /** When set and it answers an error for a call, that call fails with it and never reaches the harness. */
  intercept: ((call: CommandCall) => Error | undefined) | undefined;

  readonly invoke = async (command: string, args?: Record<string, unknown>): Promise<unknown> => {
    const call = { command, args };
    this.calls.push(call);
    const injected = this.intercept?.(call);
    if (injected) throw injected;
    const answer = await this.doors.call(command, args);
    if (answer.ok) return answer.value;
    const error = answer.error as { code?: unknown; message?: unknown };
    if (typeof error.code === "string" && typeof error.message === "string") throw new CommandFailure(error.code, error.message);
    throw new CommandFailure("IPC_FAILED", String(answer.error));
  };

  /** Where the harness keeps a database file of this name. */
  filePath(fileName: string): string {
    return join(this.dataHome, "com.wendrilo.till", fileName);
  }

  /** The commands called so far with this name. */
  count(command: string): number {
    return this.calls.filter((call) => call.command === command).length;
  }

  async close(): Promise<void> {
    await this.doors.close();
    rmSync(this.dataHome, { recursive: true, force: true });
  }
}

/** Whether the built harness has the shop database commands; tests through it skip otherwise. */
export async function replicaDoorsReady(): Promise<boolean> {
  if (!existsSync(doorsPath)) return false;
  const doors = new ReplicaDoors();
  try {
    await doors.invoke("wendrilo_db_close");
    return true;
  } catch {
    return false;
  } finally {
    await doors.close();
  }
}
