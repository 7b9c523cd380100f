// The invoice model as the UBL element tree, in the element order the authority validates.
import { decimalText } from "./amounts";
import type { InvoiceModel, TaxGroup } from "./invoice-model";
import { NS, XADES_URI } from "./namespaces";
import { el, parent, renderDocument, type XmlElement } from "./xml-tree";

const CASH_CUSTOMER = "عميل نقدي | Cash customer";

interface Party {
  readonly name: string;
  readonly vatNumber?: string;
  readonly identification?: { schemeId: string; id: string };
  readonly address?: {
    streetName?: string;
    buildingNumber?: string;
    plotIdentification?: string;
    citySubdivisionName?: string;
    cityName?: string;
    postalZone?: string;
    countrySubentity?: string;
    countryCode?: string;
  };
}

function partyElement(party: Party): XmlElement {
  const a = party.address;
  return parent("cac:Party", [
    party.identification && parent("cac:PartyIdentification", [el("cbc:ID", party.identification.id, [["schemeID", party.identification.schemeId]])]),
    a &&
      parent("cac:PostalAddress", [
        el("cbc:StreetName", a.streetName),
        el("cbc:BuildingNumber", a.buildingNumber),
        a.plotIdentification !== undefined && el("cbc:PlotIdentification", a.plotIdentification),
        el("cbc:CitySubdivisionName", a.citySubdivisionName),
        el("cbc:CityName", a.cityName),
        el("cbc:PostalZone", a.postalZone),
        a.countrySubentity !== undefined && el("cbc:CountrySubentity", a.countrySubentity),
        parent("cac:Country", [el("cbc:IdentificationCode", a.countryCode ?? "SA")]),
      ]),
    party.vatNumber ? parent("cac:PartyTaxScheme", [el("cbc:CompanyID", party.vatNumber), parent("cac:TaxScheme", [el("cbc:ID", "VAT")])]) : null,
    parent("cac:PartyLegalEntity", [el("cbc:RegistrationName", party.name)]),
  ]);
}

function taxCategory(group: TaxGroup): XmlElement {
  return parent("cac:TaxCategory", [
    el("cbc:ID", group.category, [["schemeID", "UN/ECE 5305"], ["schemeAgencyID", "6"]]),
    el("cbc:Percent", group.percent),
    group.exemptionReasonCode !== undefined && el("cbc:TaxExemptionReasonCode", group.exemptionReasonCode),
    group.exemptionReason !== undefined && el("cbc:TaxExemptionReason", group.exemptionReason),
    parent("cac:TaxScheme", [el("cbc:ID", "VAT", [["schemeID", "UN/ECE 5153"], ["schemeAgencyID", "6"]])]),
  ]);
}

const attachment = (id: string, value: string) =>
  parent("cac:AdditionalDocumentReference", [
    el("cbc:ID", id),
    parent("cac:Attachment", [el("cbc:EmbeddedDocumentBinaryObject", value, [["mimeCode", "text/plain"]])]),
  ]);

/** The document with the given extensions element (empty while hashing) and QR text (empty while hashing). */
export function invoiceElement(model: InvoiceModel, extensions: XmlElement, qr: string): XmlElement {
  const r = model.request;
  const amount = (name: string, minor: number) => el(name, decimalText(minor), [["currencyID", r.currency]]);
  const note = r.documentType !== "invoice";
  const buyer: Party = r.buyer ? { name: r.buyer.name, vatNumber: r.buyer.vatNumber, identification: r.buyer.identification, address: r.buyer.address } : { name: CASH_CUSTOMER };
  const s = model.supplier;
  return parent(
    "Invoice",
    [
      extensions,
      el("cbc:ProfileID", "reporting:1.0"),
      el("cbc:ID", r.invoiceNumber),
      el("cbc:UUID", model.uuid),
      el("cbc:IssueDate", model.issueDate),
      el("cbc:IssueTime", model.issueTime),
      el("cbc:InvoiceTypeCode", model.typeCode, [["name", model.typeName]]),
      el("cbc:DocumentCurrencyCode", r.currency),
      el("cbc:TaxCurrencyCode", r.currency),
      note && parent("cac:BillingReference", [parent("cac:InvoiceDocumentReference", [el("cbc:ID", r.billingReferenceId)])]),
      parent("cac:AdditionalDocumentReference", [el("cbc:ID", "ICV"), el("cbc:UUID", String(model.icv))]),
      attachment("PIH", model.previousHash),
      attachment("QR", qr),
      parent("cac:Signature", [el("cbc:ID", "urn:oasis:names:specification:ubl:signature:Invoice"), el("cbc:SignatureMethod", XADES_URI)]),
      parent("cac:AccountingSupplierParty", [partyElement({ name: s.registrationName, vatNumber: s.vatNumber, identification: s.identification, address: s.address })]),
      parent("cac:AccountingCustomerParty", [partyElement(buyer)]),
      model.kind === "standard" && parent("cac:Delivery", [el("cbc:ActualDeliveryDate", r.supplyDate ?? model.issueDate)]),
      (r.paymentMeansCode !== undefined || r.reason !== undefined) &&
        parent("cac:PaymentMeans", [el("cbc:PaymentMeansCode", r.paymentMeansCode ?? "10"), r.reason !== undefined && el("cbc:InstructionNote", r.reason)]),
      model.allowance &&
        parent("cac:AllowanceCharge", [
          el("cbc:ChargeIndicator", "false"),
          el("cbc:AllowanceChargeReason", model.allowance.reason),
          amount("cbc:Amount", model.allowance.amount),
          taxCategory(model.allowance.group),
        ]),
      parent("cac:TaxTotal", [amount("cbc:TaxAmount", model.taxTotal)]),
      parent("cac:TaxTotal", [
        amount("cbc:TaxAmount", model.taxTotal),
        ...model.groups.map((g) => parent("cac:TaxSubtotal", [amount("cbc:TaxableAmount", g.taxable), amount("cbc:TaxAmount", g.tax), taxCategory(g)])),
      ]),
      parent("cac:LegalMonetaryTotal", [
        amount("cbc:LineExtensionAmount", r.netTotal.amount),
        amount("cbc:TaxExclusiveAmount", model.taxExclusive),
        amount("cbc:TaxInclusiveAmount", model.taxInclusive),
        model.allowance && amount("cbc:AllowanceTotalAmount", model.allowance.amount),
        model.roundingAmount !== 0 && amount("cbc:PayableRoundingAmount", model.roundingAmount),
        amount("cbc:PayableAmount", model.payable),
      ]),
      ...r.lines.map((line, i) =>
        parent("cac:InvoiceLine", [
          el("cbc:ID", String(i + 1)),
          el("cbc:InvoicedQuantity", line.quantity, [["unitCode", line.unitCode]]),
          amount("cbc:LineExtensionAmount", line.netAmount.amount),
          parent("cac:TaxTotal", [amount("cbc:TaxAmount", line.taxAmount.amount), amount("cbc:RoundingAmount", line.netAmount.amount + line.taxAmount.amount)]),
          parent("cac:Item", [
            el("cbc:Name", line.name),
            parent("cac:ClassifiedTaxCategory", [el("cbc:ID", line.taxCategory), el("cbc:Percent", line.taxPercent), parent("cac:TaxScheme", [el("cbc:ID", "VAT")])]),
          ]),
          parent("cac:Price", [amount("cbc:PriceAmount", line.unitPrice.amount)]),
        ]),
      ),
    ],
    [
      ["xmlns", NS.invoice],
      ["xmlns:cac", NS.cac],
      ["xmlns:cbc", NS.cbc],
      ["xmlns:ext", NS.ext],
    ],
  );
}

export const emptyExtensions: XmlElement = el("ext:UBLExtensions");

export const renderInvoice = (model: InvoiceModel, extensions: XmlElement, qr: string): string => renderDocument(invoiceElement(model, extensions, qr));
