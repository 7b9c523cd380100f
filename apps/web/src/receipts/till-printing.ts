// When the till prints a sale and opens the drawer: after a sale, on a reprint, and without a sale.
// Print and drawer failures never touch the sale, which is already posted; the cashier is told.
import { logWarning } from "../common/log";
import { parseCardReference } from "./card-reference";
import { paperWidthMm, type ReceiptSettings } from "./receipt-settings";
import type { ReceiptPrinter } from "./receipt-printer";
import type { ReceiptBranch, SaleReceipt, SaleReceiptLabels } from "./sale-receipt";

/** "printFailed": "Printing failed — the invoice is saved"; "drawerFailed": open the drawer by hand. */
export type TillPrintMessage = "printFailed" | "drawerFailed";

export interface SaleTender {
  readonly method: string;
  /** Minor units. */
  readonly amount: number;
}

export interface PrintableSale {
  readonly receipt: SaleReceipt;
  readonly tenders: readonly SaleTender[];
}

export type CardLabels = Pick<SaleReceiptLabels, "machineAuth" | "machineCard" | "machineTerminal">;

export interface TillPrintingOptions {
  readonly printer: ReceiptPrinter;
  /** The receipt settings as they stand now: another till may have changed them. */
  readonly settings: () => Promise<ReceiptSettings>;
  readonly readBranch: () => Promise<ReceiptBranch | null>;
  readonly cardLabels: CardLabels;
  /** Records that the drawer opened without a sale, for the owner's report. */
  readonly drawerOpenedWithoutSale: () => Promise<void>;
  readonly notify: (message: TillPrintMessage) => void;
  readonly onBusy?: (busy: boolean) => void;
}

export interface TillPrinting {
  /** A sale has completed: prints it or opens the drawer as the settings say, once per invoice. */
  saleCompleted(sale: PrintableSale): Promise<void>;
  /** Prints the sale again, with the same drawer rule. */
  printAgain(sale: PrintableSale): Promise<void>;
  /** Opens the drawer without a sale. */
  openDrawer(): Promise<void>;
  readonly busy: boolean;
}

export function wantsDrawer(sale: PrintableSale, settings: ReceiptSettings): boolean {
  return settings.openDrawer && sale.tenders.some((tender) => tender.method === "cash" && tender.amount > 0);
}

export function createTillPrinting(options: TillPrintingOptions): TillPrinting {
  const { printer, notify } = options;
  let lastHandled: string | null = null;
  let busy = false;

  const setBusy = (value: boolean) => {
    busy = value;
    options.onBusy?.(value);
  };

  const recordNoSale = async () => {
    try {
      await options.drawerOpenedWithoutSale();
    } catch (error) {
      logWarning("the drawer opening could not be recorded", error);
    }
  };

  // True when the drawer opened.
  const kickDrawer = async (): Promise<boolean> => {
    try {
      await printer.openDrawer();
      return true;
    } catch (error) {
      logWarning("the cash drawer did not open", error);
      notify("drawerFailed");
      return false;
    }
  };

  const receiptFor = async (sale: PrintableSale): Promise<SaleReceipt> => {
    const branch = await options.readBranch().catch(() => null);
    const card = sale.receipt.payments.some((payment) => parseCardReference(payment.refNumber) !== null);
    return {
      ...sale.receipt,
      branch: branch ?? sale.receipt.branch ?? null,
      labels: card ? { ...sale.receipt.labels, ...options.cardLabels } : sale.receipt.labels,
    };
  };

  // True when the drawer opened, with the receipt or after it failed.
  const printSale = async (sale: PrintableSale, settings: ReceiptSettings): Promise<boolean> => {
    const drawer = wantsDrawer(sale, settings);
    setBusy(true);
    try {
      await printer.print(await receiptFor(sale), { openDrawer: drawer, paperWidthMm: paperWidthMm(settings.paper) });
      return drawer;
    } catch (error) {
      logWarning("the receipt did not print", error);
      notify("printFailed");
      return drawer ? kickDrawer() : false;
    } finally {
      setBusy(false);
    }
  };

  return {
    async saleCompleted(sale) {
      if (sale.receipt.invoiceNumber === lastHandled) return;
      lastHandled = sale.receipt.invoiceNumber;
      const settings = await options.settings();
      if (settings.autoPrint) await printSale(sale, settings);
      else if (wantsDrawer(sale, settings)) await kickDrawer();
    },
    async printAgain(sale) {
      if (await printSale(sale, await options.settings())) await recordNoSale();
    },
    async openDrawer() {
      if (await kickDrawer()) await recordNoSale();
    },
    get busy() {
      return busy;
    },
  };
}
