// Namespace and algorithm identifiers the signed document names.
export const NS = {
  invoice: "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2",
  cac: "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2",
  cbc: "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2",
  ext: "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2",
  sig: "urn:oasis:names:specification:ubl:schema:xsd:CommonSignatureComponents-2",
  sac: "urn:oasis:names:specification:ubl:schema:xsd:SignatureAggregateComponents-2",
  sbc: "urn:oasis:names:specification:ubl:schema:xsd:SignatureBasicComponents-2",
  ds: "http://www.w3.org/2000/09/xmldsig#",
  xades: "http://uri.etsi.org/01903/v1.3.2#",
  xml: "http://www.w3.org/XML/1998/namespace",
} as const;

export const ALGORITHM = {
  c14n11: "http://www.w3.org/2006/12/xml-c14n11",
  ecdsaSha256: "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256",
  sha256: "http://www.w3.org/2001/04/xmlenc#sha256",
  xpath: "http://www.w3.org/TR/1999/REC-xpath-19991116",
  signatureProperties: "http://www.w3.org/2000/09/xmldsig#SignatureProperties",
} as const;

export const XADES_URI = "urn:oasis:names:specification:ubl:dsig:enveloped:xades";
