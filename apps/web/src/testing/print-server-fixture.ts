// The private print server with a native harness printing to it, started once for a test file.
import { existsSync } from "node:fs";
import { afterAll, beforeAll } from "vitest";
import { createDesktopPrinter } from "../platform/desktop/printer";
import { Doors, doorsPath } from "./doors";
import { printServerAvailable, startPrintServer, type PrintServer } from "./print-server";

/** Whether this machine can run the fixture: the print server's programs and the built harness. */
export const printFixtureReady = printServerAvailable && existsSync(doorsPath);

export interface PrintFixture {
  readonly server: PrintServer;
  readonly doors: Doors;
  /** The desktop printer port over the harness's raw print command. */
  printer(): ReturnType<typeof createDesktopPrinter>;
}

/** Registers the start and stop hooks; the members are there once the file's tests run. */
export function usePrintFixture(): PrintFixture {
  let server: PrintServer | undefined;
  let doors: Doors | undefined;
  beforeAll(async () => {
    server = await startPrintServer();
    doors = new Doors(server.env);
  }, 60_000);
  afterAll(async () => {
    await doors?.close();
    await server?.stop();
  });
  return {
    get server() {
      return server!;
    },
    get doors() {
      return doors!;
    },
    printer: () => createDesktopPrinter((command, args) => doors!.invoke(command, args as Record<string, unknown>)),
  };
}
