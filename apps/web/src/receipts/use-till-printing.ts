// Binds the till's printing rules to the sales screen: the screen hands over each posted sale and
// offers "print last sale" and "open drawer"; the messages come back as state.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { newUlid } from "../common/ulid";
import type { StatementDriver } from "../local-db/statement-driver";
import type { HostRuntime } from "../platform/host-runtime";
import type { SaleRecord } from "../sales/posting/post-sale";
import { recordGuardMoment } from "../sales/till-events";
import { receiptPrinterFor } from "./host-receipt-printer";
import { readPrinterChoice } from "./printer-choice";
import type { LastSaleSlot } from "./last-sale";
import { cardLabels, receiptLabels, receiptTitles, tenderLabel, type Translate } from "./receipt-labels";
import { readReceiptSettings } from "./receipt-settings";
import { withReceiptTitle } from "./receipt-title";
import { saleReceiptOf } from "./sale-receipt-of";
import type { ReceiptBranch } from "./sale-receipt";
import { readStoreSettings } from "./store-settings";
import { createTillPrinting, type PrintableSale, type TillPrintMessage } from "./till-printing";

export interface TillPrintingSetup {
  readonly runtime: Pick<HostRuntime, "platform" | "capabilities" | "currentPrinter" | "shownDocuments">;
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly branchUid: string;
  readonly deviceUid: string;
  readonly staffUid: string | null;
  readonly cashierName: string | null;
  readonly storeName: string;
  readonly country: string;
  readonly taxRatePercent: number;
  readonly taxInclusive: boolean;
  /** The printed documents' locale and translator (the product language's while a cashier language is on screen). */
  readonly locale: string;
  readonly t: Translate;
  /** The branch as the receipt prints it, in the locale given. */
  readonly readBranch: (locale: string) => Promise<ReceiptBranch | null>;
  /** Where the last sale is kept while the shop is open. */
  readonly lastSale: LastSaleSlot;
}

export interface TillPrintingBinding {
  /** A sale was posted: it prints or opens the drawer as the settings say, and becomes the last sale. */
  saleCompleted(sale: SaleRecord): void;
  /** Prints the last sale of this screen again. */
  printLast(): void;
  openDrawer(): void;
  readonly hasLastSale: boolean;
  readonly busy: boolean;
  /** What the cashier should know of the last print or drawer opening, in order. */
  readonly messages: readonly TillPrintMessage[];
  /** A new sale begins: what was said of the last one no longer holds. */
  clearMessages(): void;
}

export function useTillPrinting(setup: TillPrintingSetup): TillPrintingBinding {
  const [busy, setBusy] = useState(false);
  const [messages, setMessages] = useState<readonly TillPrintMessage[]>([]);
  const { runtime, db, lastSale: slot } = setup;
  const [lastSale, setLastSale] = useState<SaleRecord | null>(slot.get);
  // Texts and facts as they stand when a sale prints.
  const latest = useRef(setup);
  useEffect(() => {
    latest.current = setup;
  });

  // While the sales screen holds this shop database, receipts go to the printer chosen in it.
  useEffect(() => runtime.currentPrinter.register(() => readPrinterChoice(db)), [runtime, db]);

  const binding = useMemo(() => {
    let taxNumber = "";
    const storeValues = async () => {
      const values = await readStoreSettings(db, latest.current.tenantId);
      taxNumber = values.get("store.tax_number") ?? "";
      return values;
    };
    const controller = createTillPrinting({
      printer: withReceiptTitle(
        receiptPrinterFor(runtime),
        () => ({ country: latest.current.country, taxNumber }),
        () => receiptTitles(latest.current.t),
      ),
      settings: async () => readReceiptSettings(await storeValues()),
      readBranch: () => latest.current.readBranch(latest.current.locale),
      cardLabels: cardLabels((key) => latest.current.t(key)),
      drawerOpenedWithoutSale: async () => {
        const s = latest.current;
        const now = new Date();
        const context = { uid: newUlid(now.getTime()), tenantId: s.tenantId, branchUid: s.branchUid, deviceUid: s.deviceUid, staffUid: s.staffUid, now: now.toISOString() };
        await recordGuardMoment(db, { kind: "drawer_opened_no_sale" }, context, newUlid(now.getTime()));
      },
      notify: (message) => setMessages((shown) => [...shown, message]),
      onBusy: setBusy,
    });
    const printable = async (record: SaleRecord): Promise<PrintableSale> => {
      const s = latest.current;
      const values = await storeValues();
      return saleReceiptOf(record, {
        storeName: s.storeName,
        storeSettings: values,
        receiptSettings: readReceiptSettings(values),
        country: s.country,
        taxRatePercent: s.taxRatePercent,
        cashierName: s.cashierName,
        locale: s.locale,
        labels: receiptLabels(s.t, s.taxInclusive),
        tenderLabel: tenderLabel(s.t),
        zatcaQrBase64: record.zatca?.qr ?? null,
        donationPartner: record.receipt.donation?.partnerName ?? null,
      });
    };
    const withSale = (record: SaleRecord, step: (sale: PrintableSale) => Promise<void>) => {
      setMessages([]);
      printable(record)
        .then(step)
        .catch(() => setMessages(["printFailed"]));
    };
    return {
      saleCompleted: (record: SaleRecord) => withSale(record, (sale) => controller.saleCompleted(sale)),
      printAgain: (record: SaleRecord) => withSale(record, (sale) => controller.printAgain(sale)),
      openDrawer: () => {
        setMessages([]);
        void controller.openDrawer();
      },
    };
  }, [runtime, db]);

  const saleCompleted = useCallback(
    (record: SaleRecord) => {
      slot.set(record);
      setLastSale(record);
      binding.saleCompleted(record);
    },
    [binding, slot],
  );
  return {
    saleCompleted,
    printLast: () => {
      if (lastSale) binding.printAgain(lastSale);
    },
    openDrawer: binding.openDrawer,
    hasLastSale: lastSale !== null,
    busy,
    messages,
    clearMessages: () => setMessages([]),
  };
}
