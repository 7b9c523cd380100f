import { PLATFORM_TAG } from "../errors";
import type { InvokeFn } from "../native-invoker";
import { toNumberArray } from "./bytes";

export interface DesktopPrinter {
  listPrinters(): Promise<string[]>;
  print(bytes: Uint8Array, printerName?: string | null): Promise<void>;
  openDrawer(printerName?: string | null): Promise<void>;
}

const LIST_PRINTERS = "wendrilo_list_printers";

function describeAnswer(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  return typeof value;
}

// Printer names as the print dialogs show them: texts only, trimmed, no empty ones.
export function printerNames(answer: unknown): string[] {
  if (!Array.isArray(answer)) {
    throw new TypeError(`${PLATFORM_TAG} ${LIST_PRINTERS} returned ${describeAnswer(answer)}, expected an array of names`);
  }
  return answer.flatMap((entry) => (typeof entry === "string" && entry.trim() !== "" ? [entry.trim()] : []));
}

// Calls the native invoker directly: a failed print reaches the caller as the program's own rejection.
export function createDesktopPrinter(invoke: InvokeFn): DesktopPrinter {
  return {
    listPrinters: async () => printerNames(await invoke(LIST_PRINTERS, {})),
    print: async (bytes, printerName = null) => {
      await invoke("wendrilo_print_raw", { printerName, data: toNumberArray(bytes) });
    },
    openDrawer: async (printerName = null) => {
      await invoke("wendrilo_open_drawer", { printerName });
    },
  };
}
