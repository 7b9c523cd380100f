// The invoice is written from an element tree in one fixed layout (4-space indent, one element per line),
// so that the same request always gives the same bytes. Every text and attribute value passes through
// the escapes below, which also drop what XML 1.0 forbids, so no document is written that a parser refuses.
import { xmlSafeText } from "../common/xml-chars";

export interface XmlElement {
  readonly name: string;
  readonly attributes?: readonly (readonly [string, string | null | undefined])[];
  readonly text?: string;
  readonly children?: readonly (XmlElement | null | undefined | false)[];
}

export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';

const escapeText = (text: string) => xmlSafeText(text).replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");

const escapeAttribute = (value: string) =>
  xmlSafeText(value)
    .replaceAll("&", "&amp;")
    .replaceAll("<", "&lt;")
    .replaceAll(">", "&gt;")
    .replaceAll('"', "&quot;")
    .replaceAll("\r", "&#xD;")
    .replaceAll("\n", "&#xA;")
    .replaceAll("\t", "&#x9;");

export function el(name: string, text?: string | null, attributes?: XmlElement["attributes"]): XmlElement {
  return { name, text: text ?? undefined, attributes };
}

export function parent(name: string, children: XmlElement["children"], attributes?: XmlElement["attributes"]): XmlElement {
  return { name, children, attributes };
}

export function renderElement(element: XmlElement, depth: number): string {
  const pad = " ".repeat(depth * 4);
  const attributes = (element.attributes ?? [])
    .filter((a): a is readonly [string, string] => a[1] !== null && a[1] !== undefined)
    .map(([name, value]) => ` ${name}="${escapeAttribute(value)}"`)
    .join("");
  const kids = (element.children ?? []).filter((c): c is XmlElement => Boolean(c));
  if (kids.length === 0) return `${pad}<${element.name}${attributes}>${escapeText(element.text ?? "")}</${element.name}>`;
  const inner = kids.map((child) => renderElement(child, depth + 1)).join("\n");
  return `${pad}<${element.name}${attributes}>\n${inner}\n${pad}</${element.name}>`;
}

export const renderDocument = (root: XmlElement): string => `${XML_DECLARATION}\n${renderElement(root, 0)}`;
