// The receipt part of the settings screen: the shop's receipt settings, saved together, and this
// device's printer, saved at once.
import type { StatementDriver } from "../local-db/statement-driver";
import type { Capabilities } from "../platform/capabilities";
import type { DesktopPrinter } from "../platform/desktop/printer";
import type { CurrentPrinter } from "../platform/receipt-printer";
import { readPrinterChoice, writePrinterChoice } from "./printer-choice";
import { readReceiptSettings, receiptSettingValues, type ReceiptSettings } from "./receipt-settings";
import { readStoreSettings, writeStoreSettings } from "./store-settings";

export interface PrinterField {
  /** "" is no receipt printer (receipts are shown on screen); a stored name missing from the list shows as none. */
  readonly value: string;
  readonly printers: readonly string[];
  readonly disabled: boolean;
  /** "desktopOnly" when the host cannot choose; "unlisted" when it can but the machine's printers could not be read. */
  readonly hint: "desktopOnly" | "unlisted" | "local";
}

export interface DrawerField {
  readonly disabled: boolean;
  readonly hint: "noDrawer" | "cashOnly";
}

export interface ReceiptSettingsView {
  readonly settings: ReceiptSettings;
  readonly printer: PrinterField;
  readonly drawer: DrawerField;
}

export interface ReceiptSettingsScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly capabilities: Readonly<Capabilities>;
  readonly printerPort: Pick<DesktopPrinter, "listPrinters"> | undefined;
  readonly currentPrinter: CurrentPrinter;
  readonly now: () => string;
  readonly newUid: () => string;
}

export interface ReceiptSettingsController {
  load(): Promise<ReceiptSettingsView>;
  /** The shop's receipt settings, all in one transaction. */
  save(settings: ReceiptSettings): Promise<void>;
  /** This device's printer, written at once. */
  choosePrinter(name: string): Promise<void>;
  /** While the screen holds the database, jobs go to the printer chosen in it; the result undoes it. */
  useChosenPrinter(): () => void;
}

export function createReceiptSettingsController(scope: ReceiptSettingsScope): ReceiptSettingsController {
  const { db, capabilities } = scope;
  return {
    async load() {
      const settings = readReceiptSettings(await readStoreSettings(db, scope.tenantId));
      const stored = await readPrinterChoice(db);
      let printers: string[] = [];
      let listed = false;
      if (scope.printerPort) {
        try {
          printers = await scope.printerPort.listPrinters();
          listed = true;
        } catch {
          listed = false;
        }
      }
      const disabled = !capabilities.rawPrinting;
      return {
        settings,
        printer: {
          value: stored !== null && printers.includes(stored) ? stored : "",
          printers,
          disabled,
          hint: disabled ? "desktopOnly" : listed ? "local" : "unlisted",
        },
        drawer: capabilities.cashDrawer ? { disabled: false, hint: "cashOnly" } : { disabled: true, hint: "noDrawer" },
      };
    },
    save: (settings) =>
      writeStoreSettings(db, receiptSettingValues(settings), { tenantId: scope.tenantId, now: scope.now(), newUid: scope.newUid }),
    choosePrinter: (name) => writePrinterChoice(db, name),
    useChosenPrinter: () => scope.currentPrinter.register(() => readPrinterChoice(db)),
  };
}
