// Runs the program's native commands for tests through build/wendrilo-doors:
// one JSON request per line in, one JSON answer per line out, matched by id.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

export type DoorsAnswer = { ok: true; value: unknown } | { ok: false; error: unknown };

// Resolved as a path, not a URL: DOM test environments replace the global URL with one Node cannot read.
export const doorsPath =
  process.env.WENDRILO_DOORS ?? resolve(dirname(fileURLToPath(import.meta.url)), "../../../../build/wendrilo-doors");

export class Doors {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly waiting = new Map<number, (answer: DoorsAnswer) => void>();
  private nextId = 1;
  /** Answers that matched no request, such as the error line for a request that was not JSON. */
  readonly unmatched: DoorsAnswer[] = [];

  constructor(env: NodeJS.ProcessEnv = process.env) {
    if (!existsSync(doorsPath)) throw new Error(`${doorsPath} is missing: build the native program first`);
    this.child = spawn(doorsPath, [], { env, stdio: ["pipe", "pipe", "pipe"] });
    createInterface({ input: this.child.stdout }).on("line", (line) => {
      const { id, ...answer } = JSON.parse(line) as DoorsAnswer & { id: number | null };
      const settle = id === null ? undefined : this.waiting.get(id);
      if (!settle) {
        this.unmatched.push(answer);
        return;
      }
      this.waiting.delete(id as number);
      settle(answer);
    });
  }

  /** Sends one raw line, as a page or a broken client might. */
  sendLine(line: string): void {
    this.child.stdin.write(`${line}\n`);
  }

  call(cmd: string, args?: Record<string, unknown>): Promise<DoorsAnswer> {
    // Work a test left running past close() gets an answer, as from a program that has gone, not a crash of the run.
    if (!this.child.stdin.writable) return Promise.resolve({ ok: false, error: "the doors harness is closed" });
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.sendLine(JSON.stringify(args === undefined ? { id, cmd } : { id, cmd, args }));
    });
  }

  /**
   * An invoke that carries the calls made in one turn as one message, an array of calls, as the window's
   * bridge does. A call that `lose` picks is sent as one the bridge cannot read: a call lost on the way.
   */
  bridge(lose: (cmd: string, args: unknown) => boolean = () => false) {
    let gathered: string[] = [];
    return (cmd: string, args: unknown = {}): Promise<unknown> => {
      const id = this.nextId++;
      const answer = new Promise<DoorsAnswer>((resolve) => this.waiting.set(id, resolve));
      // Bytes out of range: the bridge reads the id and refuses the call.
      gathered.push(JSON.stringify(lose(cmd, args) ? { id, cmd, bytes: [256] } : { id, cmd, args, headers: {} }));
      if (gathered.length === 1) {
        queueMicrotask(() => {
          this.sendLine(`[${gathered.join(",")}]`);
          gathered = [];
        });
      }
      return answer.then((settled) => {
        if (settled.ok) return settled.value;
        throw settled.error;
      });
    };
  }

  /** Resolves with the command's value or rejects with its rejection value, as the page's bridge does. */
  async invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
    const answer = await this.call(cmd, args);
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  close(): Promise<void> {
    return new Promise((resolve) => {
      this.child.once("exit", () => resolve());
      this.child.stdin.end();
    });
  }
}
