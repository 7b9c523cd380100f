import { describe, expect, it } from "vitest";
import type { InvokeFn } from "../native-invoker";
import { createDesktopHardwareId } from "./hardware-id";
import { createDesktopPrinter } from "./printer";

const answering =
  (answer: unknown, calls: unknown[][] = []): InvokeFn =>
  async (...args) => {
    calls.push(args);
    return answer;
  };

describe("desktop printer", () => {
  it("keeps only trimmed, non-empty text names", async () => {
    await expect(createDesktopPrinter(answering([" A ", "", 3, "B", "   "])).listPrinters()).resolves.toEqual(["A", "B"]);
  });

  it.each([
    [null, "null"],
    [{ printers: [] }, "object"],
    ["A", "string"],
    [undefined, "undefined"],
  ])("refuses a list answer of %j", async (answer, what) => {
    await expect(createDesktopPrinter(answering(answer)).listPrinters()).rejects.toThrow(
      new TypeError(`[@wendrilo/platform] wendrilo_list_printers returned ${what}, expected an array of names`),
    );
  });

  it("sends bytes as numbers and no name as the default printer", async () => {
    const calls: unknown[][] = [];
    const printer = createDesktopPrinter(answering(3, calls));
    await expect(printer.print(Uint8Array.of(0x1b, 0x40, 255))).resolves.toBeUndefined();
    await printer.openDrawer("Kitchen");
    expect(calls).toEqual([
      ["wendrilo_print_raw", { printerName: null, data: [27, 64, 255] }],
      ["wendrilo_open_drawer", { printerName: "Kitchen" }],
    ]);
  });

  it("passes the program's rejection through untouched", async () => {
    const reason = { code: "PRINTER_NOT_FOUND", message: "no printer named X" };
    const printer = createDesktopPrinter(() => Promise.reject(reason));
    await expect(printer.print(Uint8Array.of(1), "X")).rejects.toBe(reason);
  });
});

describe("desktop hardware id", () => {
  it.each([
    ["  ABC123  ", "ABC123"],
    ["   ", null],
    [42, null],
    [null, null],
  ])("answers %j as %j", async (answer, expected) => {
    await expect(createDesktopHardwareId(answering(answer)).get()).resolves.toBe(expected);
  });
});
