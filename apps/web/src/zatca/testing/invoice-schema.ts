// A RELAX NG grammar of the signed invoice's element order, for xmllint to validate what the till writes.
import { NS } from "../namespaces";

const e = (name: string, ...content: string[]) => `<element name="${name}">${content.join("") || "<text/>"}</element>`;
const opt = (...content: string[]) => `<optional>${content.join("")}</optional>`;
const many = (...content: string[]) => `<oneOrMore>${content.join("")}</oneOrMore>`;
const attr = (name: string, value?: string) => (value === undefined ? `<attribute name="${name}"/>` : `<attribute name="${name}"><value>${value}</value></attribute>`);
const text = "<text/>";
const amount = (name: string) => e(name, attr("currencyID"), text);
const any = `<element><anyName/><zeroOrMore><choice><attribute><anyName/></attribute><text/><ref name="any"/></choice></zeroOrMore></element>`;

const taxCategory = e(
  "cac:TaxCategory",
  e("cbc:ID", attr("schemeID", "UN/ECE 5305"), attr("schemeAgencyID", "6"), text),
  e("cbc:Percent"),
  opt(e("cbc:TaxExemptionReasonCode")),
  opt(e("cbc:TaxExemptionReason")),
  e("cac:TaxScheme", e("cbc:ID", attr("schemeID", "UN/ECE 5153"), attr("schemeAgencyID", "6"), text)),
);

const party = e(
  "cac:Party",
  opt(e("cac:PartyIdentification", e("cbc:ID", attr("schemeID"), text))),
  opt(
    e(
      "cac:PostalAddress",
      e("cbc:StreetName"), e("cbc:BuildingNumber"), opt(e("cbc:PlotIdentification")), e("cbc:CitySubdivisionName"),
      e("cbc:CityName"), e("cbc:PostalZone"), opt(e("cbc:CountrySubentity")), e("cac:Country", e("cbc:IdentificationCode")),
    ),
  ),
  opt(e("cac:PartyTaxScheme", e("cbc:CompanyID"), e("cac:TaxScheme", e("cbc:ID", "<value>VAT</value>")))),
  e("cac:PartyLegalEntity", e("cbc:RegistrationName")),
);

const attachment = (id: string) =>
  e("cac:AdditionalDocumentReference", e("cbc:ID", `<value>${id}</value>`), e("cac:Attachment", e("cbc:EmbeddedDocumentBinaryObject", attr("mimeCode", "text/plain"), text)));

export const invoiceGrammar = `<grammar xmlns="http://relaxng.org/ns/structure/1.0" ns="${NS.invoice}"
  xmlns:cac="${NS.cac}" xmlns:cbc="${NS.cbc}" xmlns:ext="${NS.ext}">
<start>${e(
  "Invoice",
  e("ext:UBLExtensions", e("ext:UBLExtension", e("ext:ExtensionURI"), e("ext:ExtensionContent", `<ref name="any"/>`))),
  e("cbc:ProfileID", "<value>reporting:1.0</value>"),
  e("cbc:ID"), e("cbc:UUID"), e("cbc:IssueDate"), e("cbc:IssueTime"),
  e("cbc:InvoiceTypeCode", attr("name"), text),
  opt(e("cbc:Note", opt(attr("languageID")), text)),
  e("cbc:DocumentCurrencyCode"), e("cbc:TaxCurrencyCode"),
  opt(e("cac:BillingReference", e("cac:InvoiceDocumentReference", e("cbc:ID"), opt(e("cbc:IssueDate"))))),
  e("cac:AdditionalDocumentReference", e("cbc:ID", "<value>ICV</value>"), e("cbc:UUID")),
  attachment("PIH"),
  attachment("QR"),
  e("cac:Signature", e("cbc:ID"), e("cbc:SignatureMethod")),
  e("cac:AccountingSupplierParty", party),
  e("cac:AccountingCustomerParty", party),
  opt(e("cac:Delivery", e("cbc:ActualDeliveryDate"))),
  opt(e("cac:PaymentMeans", e("cbc:PaymentMeansCode"), opt(e("cbc:InstructionNote")))),
  `<zeroOrMore>${e("cac:AllowanceCharge", e("cbc:ChargeIndicator", "<value>false</value>"), e("cbc:AllowanceChargeReason"), amount("cbc:Amount"), taxCategory)}</zeroOrMore>`,
  e("cac:TaxTotal", amount("cbc:TaxAmount")),
  e("cac:TaxTotal", amount("cbc:TaxAmount"), many(e("cac:TaxSubtotal", amount("cbc:TaxableAmount"), amount("cbc:TaxAmount"), taxCategory))),
  e(
    "cac:LegalMonetaryTotal",
    amount("cbc:LineExtensionAmount"), amount("cbc:TaxExclusiveAmount"), amount("cbc:TaxInclusiveAmount"),
    opt(amount("cbc:AllowanceTotalAmount")), opt(amount("cbc:PrepaidAmount")), opt(amount("cbc:PayableRoundingAmount")), amount("cbc:PayableAmount"),
  ),
  many(
    e(
      "cac:InvoiceLine",
      e("cbc:ID"),
      e("cbc:InvoicedQuantity", attr("unitCode"), text),
      amount("cbc:LineExtensionAmount"),
      e("cac:TaxTotal", amount("cbc:TaxAmount"), amount("cbc:RoundingAmount")),
      e("cac:Item", e("cbc:Name"), e("cac:ClassifiedTaxCategory", e("cbc:ID"), e("cbc:Percent"), e("cac:TaxScheme", e("cbc:ID")))),
      e("cac:Price", amount("cbc:PriceAmount")),
    ),
  ),
)}</start>
<define name="any">${any}</define>
</grammar>`;
