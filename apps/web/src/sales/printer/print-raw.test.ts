import { existsSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createDesktopPrinter } from "../../platform/desktop/printer";
import { Doors, doorsPath } from "../../testing/doors";
import { printServerAvailable, startPrintServer, type PrintServer } from "../../testing/print-server";
import { EscPosBuilder } from "./escpos-builder";
import { BUILT_IN_PROFILES, GENERIC_80 } from "./printer-profile";

const ready = printServerAvailable && existsSync(doorsPath);

describe.skipIf(!ready)("a job printed through the native raw print command", () => {
  let server: PrintServer;
  let doors: Doors;

  beforeAll(async () => {
    server = await startPrintServer();
    doors = new Doors(server.env);
  }, 60_000);

  afterAll(async () => {
    await doors?.close();
    await server?.stop();
  });

  it.each([GENERIC_80, BUILT_IN_PROFILES.find((p) => p.codePage === "cp864") ?? GENERIC_80])(
    "arrives at the printer byte for byte as built for $id",
    async (profile) => {
      const job = EscPosBuilder.create(profile)
        .align("center")
        .bold()
        .line("متجر السلام")
        .bold(false)
        .lineCells(["قهوة عربية  ", "   12.50"])
        .line("الخصم -5")
        .qr("AQlTaG9wIE5hbWUCDzMwMDAwMDAwMDAwMDAwMw==", { moduleSize: 6 })
        .barcode("INV-000123")
        .cut()
        .drawer()
        .build();
      const printer = createDesktopPrinter((command, args) => doors.invoke(command, args as Record<string, unknown>));
      await printer.print(job, server.queue);
      expect(await server.nextJob()).toEqual(job);
    },
    60_000,
  );
});
