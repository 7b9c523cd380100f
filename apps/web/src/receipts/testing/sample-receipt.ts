// A small sale receipt for the tests, with each field overridable.
import type { ReceiptMoney } from "../format";
import type { SaleReceipt } from "../sale-receipt";
import type { ShiftReport } from "../shift-report";

export const egp = (amount: number): ReceiptMoney => ({ amount, currency: "EGP" });

export const ENGLISH_LABELS = {
  invoice: "Invoice",
  date: "Date",
  cashier: "Cashier",
  customer: "Customer",
  item: "Item",
  qty: "Qty",
  price: "Price",
  total: "Total",
  subtotal: "Subtotal",
  discount: "Discount",
  tax: "VAT",
  grandTotal: "Total",
  change: "Change",
  thanks: "Thank you for your custom",
} as const;

export function sampleReceipt(overrides: Partial<SaleReceipt> = {}): SaleReceipt {
  return {
    storeName: "Salam Store",
    store: { taxNumber: "300000000000003", address: "1 Nile St", phone: "0100", country: "EG" },
    invoiceNumber: "INV-000123",
    soldAt: "2026-03-01T10:05:00Z",
    locale: "en",
    cashierName: "Mona",
    customerName: null,
    lines: [
      { name: "Coffee", qty: 2, unitName: null, unitPrice: egp(1250), discount: egp(0), total: egp(2500) },
      { name: "Rice", qty: 1.5, unitName: "kg", unitPrice: egp(4000), discount: egp(500), total: egp(5500) },
    ],
    subtotal: egp(8000),
    discount: egp(0),
    taxAmount: egp(1120),
    taxRatePercent: 14,
    total: egp(9120),
    payments: [{ label: "Cash", amount: egp(10000) }],
    changeDue: egp(880),
    labels: ENGLISH_LABELS,
    ...overrides,
  };
}

export function sampleShiftReport(overrides: Partial<ShiftReport> = {}): ShiftReport {
  return {
    storeName: "Salam Store",
    store: { address: "1 Nile St", taxNumber: "300000000000003", country: "EG" },
    locale: "en",
    shiftNumber: "S-7",
    cashierName: "Mona",
    openedAt: "2026-03-01T06:00:00Z",
    closedAt: "2026-03-01T14:30:00Z",
    salesCount: 12,
    grossSales: egp(120000),
    discounts: egp(1500),
    refunds: egp(0),
    taxAmount: egp(14700),
    netSales: egp(118500),
    paymentTotals: [{ label: "Cash", count: 9, amount: egp(90000) }],
    openingFloat: egp(20000),
    cashIn: egp(0),
    cashOut: egp(5000),
    expectedCash: egp(105000),
    countedCash: egp(104500),
    cashVariance: egp(-500),
    closeNotes: [{ label: "Note", value: "short by five" }, { label: "Blank", value: "  " }],
    labels: {
      title: "Shift report",
      shift: "Shift",
      cashier: "Cashier",
      openedAt: "Opened",
      closedAt: "Closed",
      salesCount: "Sales",
      grossSales: "Gross",
      discounts: "Discounts",
      refunds: "Refunds",
      tax: "Tax",
      netSales: "Net",
      payments: "Payments",
      openingFloat: "Float",
      cashIn: "Cash in",
      cashOut: "Cash out",
      expectedCash: "Expected",
      countedCash: "Counted",
      variance: "Variance",
      signature: "Signature",
    },
    ...overrides,
  };
}
