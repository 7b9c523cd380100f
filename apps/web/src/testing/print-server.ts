// A private print server for tests: scripts/test-cupsd's cupsd with one raw queue, and the socket
// that queue prints to, standing in for the printer.
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer, type Server } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
const script = resolve(dirname(fileURLToPath(import.meta.url)), "../../../../scripts/test-cupsd");

/** The server runs as root (its spool belongs to lp) and needs the cups package's cupsd. */
export const printServerAvailable =
  process.getuid?.() === 0 && existsSync(script) && existsSync("/usr/sbin/cupsd");

export interface PrintServer {
  readonly queue: string;
  /** The environment for a program that prints: only this server, no user or system defaults. */
  readonly env: NodeJS.ProcessEnv;
  /** The bytes of the next job that reaches the printer's socket. */
  nextJob(): Promise<Uint8Array>;
  stop(): Promise<void>;
}

function parseEnvFile(text: string): Map<string, string> {
  return new Map(
    text.split("\n").flatMap((line) => {
      const eq = line.indexOf("=");
      return eq > 0 ? [[line.slice(0, eq), line.slice(eq + 1)] as const] : [];
    }),
  );
}

// Each connection is one job, read to its end.
function listen(port: number): Promise<{ socket: Server; nextJob: () => Promise<Uint8Array> }> {
  const arrived: Uint8Array[] = [];
  const waiting: ((job: Uint8Array) => void)[] = [];
  const socket = createServer((connection) => {
    const chunks: Buffer[] = [];
    connection.on("data", (chunk: Buffer) => chunks.push(chunk));
    connection.on("end", () => {
      const job = new Uint8Array(Buffer.concat(chunks));
      const taker = waiting.shift();
      if (taker) taker(job);
      else arrived.push(job);
    });
  });
  const nextJob = (): Promise<Uint8Array> => {
    const job = arrived.shift();
    return job ? Promise.resolve(job) : new Promise((settle) => waiting.push(settle));
  };
  return new Promise((settle, fail) => {
    socket.once("error", fail);
    socket.listen(port, "127.0.0.1", () => settle({ socket, nextJob }));
  });
}

export async function startPrintServer(): Promise<PrintServer> {
  const state = await mkdtemp(join(tmpdir(), "wendrilo-print-server-"));
  const home = join(state, "home");
  const stopServer = async () => {
    await run(script, ["stop", state]);
    await rm(state, { recursive: true, force: true });
  };
  try {
    await mkdir(home);
    await run(script, ["start", state]);
    const vars = parseEnvFile(await readFile(join(state, "env"), "utf8"));
    const server = vars.get("CUPS_SERVER");
    const queue = vars.get("WENDRILO_TEST_QUEUE");
    const port = Number(vars.get("WENDRILO_TEST_LISTEN_PORT"));
    if (!server || !queue || !Number.isInteger(port)) throw new Error(`test-cupsd wrote no usable env in ${state}`);
    const { socket, nextJob } = await listen(port);
    const { LPDEST: _lpdest, PRINTER: _printer, ...inherited } = process.env;
    return {
      queue,
      env: { ...inherited, CUPS_SERVER: server, HOME: home, CUPS_SERVERROOT: home },
      nextJob,
      stop: async () => {
        await new Promise<void>((settle) => socket.close(() => settle()));
        await stopServer();
      },
    };
  } catch (error) {
    await stopServer();
    throw error;
  }
}
