// Small requests for the stamping tests: a simplified sale with a discount, a sale to a VAT-registered
// buyer, and a credit note.
import { zatcaInvoiceRequestSchema, type ZatcaInvoiceRequest, type ZatcaInvoiceRequestInput } from "../../cloud/contract/zatca-request";

const sar = (amount: number) => ({ amount, currency: "SAR" });

export function request(overrides: Partial<ZatcaInvoiceRequestInput> = {}): ZatcaInvoiceRequest {
  return zatcaInvoiceRequestSchema.parse({
    invoiceUid: "01HZX0INV0000000000000001",
    egsUnitUid: "EGS1",
    invoiceNumber: "AB12-240501-0001",
    issuedAt: "2024-05-01T10:00:00.000Z",
    lines: [
      { name: "قهوة عربية", quantity: "2", netAmount: sar(2000), taxAmount: sar(300), unitPrice: sar(1000), taxPercent: "15.00" },
      { name: "Dates <premium> & co", quantity: "1.5", unitCode: "KGM", netAmount: sar(4500), taxAmount: sar(675), unitPrice: sar(3000), taxPercent: "15.00" },
    ],
    allowance: { reason: "خصم على الفاتورة | Invoice discount", amount: sar(500), taxAmount: sar(75), taxPercent: "15.00" },
    netTotal: sar(6500),
    taxTotal: sar(975),
    grossTotal: sar(6900),
    ...overrides,
  });
}

export const standardRequest = () =>
  request({
    invoiceUid: "01HZX0INV0000000000000002",
    invoiceNumber: "AB12-240501-0002",
    buyer: {
      name: "شركة المشتري",
      vatNumber: "311111111111113",
      address: { streetName: "Olaya", buildingNumber: "7788", citySubdivisionName: "Sulaimania", cityName: "Riyadh", postalZone: "12245", countryCode: "SA" },
    },
  });

export const creditNoteRequest = () =>
  request({
    invoiceUid: "01HZX0RET0000000000000001",
    invoiceNumber: "RAB12-240502-0001",
    documentType: "creditNote",
    billingReferenceId: "AB12-240501-0001",
    reason: "بضاعة معيبة | Defective goods",
    lines: [{ name: "قهوة عربية", quantity: "1", netAmount: sar(1000), taxAmount: sar(150), unitPrice: sar(1000), taxPercent: "15.00" }],
    allowance: undefined,
    netTotal: sar(1000),
    taxTotal: sar(150),
    grossTotal: sar(1150),
  });
