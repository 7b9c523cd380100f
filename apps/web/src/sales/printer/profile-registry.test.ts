import { describe, expect, it } from "vitest";
import { createProfileRegistry } from "./profile-registry";
import { GENERIC_80 } from "./printer-profile";

describe("the printer profile registry", () => {
  it("holds the seven built-in profiles in order, as the table gives them", () => {
    const rows = createProfileRegistry()
      .list()
      .map((p) => [
        ...[p.id, p.paperWidthMm, p.columns, p.dotsPerLine, p.raster?.bandHeight],
        ...[p.codePage, p.codePageCommand, p.cutter, p.drawer],
      ]);
    const partial = { mode: "partial", feedBeforeCut: 4 };
    const drawer = { pin: 2, onTimeMs: 50, offTimeMs: 500 };
    expect(rows).toEqual([
      ["generic-58", 58, 32, 384, 128, "cp1256", 50, null, drawer],
      ["generic-80", 80, 48, 576, 255, "cp1256", 50, partial, drawer],
      ["xprinter-58", 58, 32, 384, 128, "cp1256", 50, null, drawer],
      ["xprinter-80", 80, 48, 576, 255, "cp1256", 50, partial, drawer],
      ["rongta-58", 58, 32, 384, 128, "cp864", 37, null, drawer],
      ["gprinter-80", 80, 48, 576, 255, "cp1256", 50, partial, drawer],
      ["epson-tm-t82", 80, 48, 576, 255, "cp864", 37, partial, drawer],
    ]);
    expect(createProfileRegistry().get("epson-tm-t82")?.label).toBe("Epson TM-T82 (80mm)");
  });

  it("refuses a second registration of an id and keeps the first", () => {
    const registry = createProfileRegistry();
    expect(() => registry.register({ ...GENERIC_80, label: "other" })).toThrow(
      new RangeError('printer profile "generic-80" is already registered'),
    );
    expect(registry.get("generic-80")?.label).toBe("Generic 80mm (POS-80 / XP-80 class)");
  });

  it("freezes a registered profile, its cutter and drawer included", () => {
    const registry = createProfileRegistry();
    const cutter = { mode: "full" as const, feedBeforeCut: 3 };
    const registered = registry.register({ ...GENERIC_80, id: "shop-80", cutter });
    cutter.feedBeforeCut = 9;
    expect(registered.cutter?.feedBeforeCut).toBe(3);
    expect([registered, registered.cutter, registered.drawer].every((part) => Object.isFrozen(part))).toBe(true);
  });
});
