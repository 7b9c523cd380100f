import { describe, expect, it } from "vitest";
import { printFixtureReady, usePrintFixture } from "../../testing/print-server-fixture";
import { EscPosBuilder } from "./escpos-builder";
import { BUILT_IN_PROFILES, GENERIC_80 } from "./printer-profile";

describe.skipIf(!printFixtureReady)("a job printed through the native raw print command", () => {
  const fixture = usePrintFixture();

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
      const printer = fixture.printer();
      await printer.print(job, fixture.server.queue);
      expect(await fixture.server.nextJob()).toEqual(job);
    },
    60_000,
  );
});
