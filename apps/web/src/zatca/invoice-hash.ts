// The invoice hash: the document without its signature, QR and extensions, canonicalised and hashed.
// It is what the authority recomputes from the bytes it receives.
import { DOMParser, type Element, type Node } from "@xmldom/xmldom";
import { firstXmlForbidden } from "../common/xml-chars";
import { encodeBase64, sha256, utf8 } from "./base64";
import { canonicalize } from "./c14n";
import { NS } from "./namespaces";
import { ZatcaError } from "./zatca-error";

const ELEMENT = 1;
const TEXT_LIKE = new Set([3, 4]);

const forbiddenAt = (where: string, found: { offset: number; codePoint: string }) => `${where} holds ${found.codePoint}, which XML 1.0 does not allow`;

/** What XML 1.0 forbids but this parser lets through: a literal character, or one written as a reference. */
function forbiddenContent(node: Node): string | null {
  if (TEXT_LIKE.has(node.nodeType)) {
    const found = firstXmlForbidden(node.nodeValue ?? "");
    return found && forbiddenAt(`the text of <${node.parentNode?.nodeName ?? "?"}>`, found);
  }
  if (node.nodeType !== ELEMENT) return null;
  const element = node as Element;
  for (let i = 0; i < element.attributes.length; i++) {
    const a = element.attributes.item(i)!;
    const found = firstXmlForbidden(a.value);
    if (found) return forbiddenAt(`attribute ${a.name} of <${element.tagName}>`, found);
  }
  for (let c = element.firstChild; c; c = c.nextSibling) {
    const problem = forbiddenContent(c);
    if (problem) return problem;
  }
  return null;
}

function parse(text: string) {
  const literal = firstXmlForbidden(text);
  if (literal) throw new ZatcaError("XML_PARSE_FAILED", `XML could not be parsed: ${forbiddenAt(`offset ${literal.offset}`, literal)}`);
  const errors: string[] = [];
  let document;
  try {
    document = new DOMParser({
      onError: (level, message) => {
        if (level !== "warning") errors.push(message);
      },
    }).parseFromString(text, "text/xml");
  } catch (error) {
    errors.push(error instanceof Error ? error.message : String(error));
  }
  if (errors.length > 0 || !document) throw new ZatcaError("XML_PARSE_FAILED", `XML could not be parsed: ${errors.join("; ")}`);
  const root = document.documentElement;
  if (!root) throw new ZatcaError("XML_NO_ROOT", "XML has no root element");
  const referenced = forbiddenContent(root);
  if (referenced) throw new ZatcaError("XML_PARSE_FAILED", `XML could not be parsed: ${referenced}`);
  return root;
}

const is = (node: Node, ns: string, local: string) => node.nodeType === ELEMENT && (node as Element).namespaceURI === ns && (node as Element).localName === local;

function isQrReference(node: Node): boolean {
  if (!is(node, NS.cac, "AdditionalDocumentReference")) return false;
  for (let c = node.firstChild; c; c = c.nextSibling) if (is(c, NS.cbc, "ID") && c.textContent === "QR") return true;
  return false;
}

function removeUnsigned(element: Element): void {
  for (let child = element.firstChild; child; ) {
    const next = child.nextSibling;
    if (is(child, NS.ext, "UBLExtensions") || is(child, NS.cac, "Signature") || isQrReference(child)) element.removeChild(child);
    else if (child.nodeType === ELEMENT) removeUnsigned(child as Element);
    child = next;
  }
}

function refuseXmlAttributes(element: Element): void {
  for (let i = 0; i < element.attributes.length; i++) {
    const a = element.attributes.item(i)!;
    if (a.namespaceURI === NS.xml || a.name.startsWith("xml:")) {
      throw new ZatcaError(
        "INVOICE_INVALID",
        `element <${element.tagName}> carries ${a.name}; xml:* attributes make C14N 1.0 and C14N 1.1 diverge and are not allowed in a ZATCA invoice`,
      );
    }
  }
  for (let c = element.firstChild; c; c = c.nextSibling) if (c.nodeType === ELEMENT) refuseXmlAttributes(c as Element);
}

/** The canonical text whose SHA-256 is the invoice hash. */
export function hashedForm(text: string): string {
  const root = parse(text);
  if (is(root, NS.ext, "UBLExtensions")) throw new ZatcaError("XML_NO_ROOT", "XML has no root element once its extensions are removed");
  removeUnsigned(root);
  refuseXmlAttributes(root);
  return canonicalize(root);
}

export async function invoiceHash(text: string): Promise<{ bytes: Uint8Array; base64: string }> {
  const bytes = await sha256(utf8(hashedForm(text)));
  return { bytes, base64: encodeBase64(bytes) };
}
