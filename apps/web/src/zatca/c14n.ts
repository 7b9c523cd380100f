// Inclusive canonical XML without comments, for a whole element: namespace declarations an ancestor already
// made are dropped, declarations and attributes are sorted, and text and attribute values take the
// canonical escapes. The documents hashed here carry no comments, processing instructions or entities.
import type { Element, Node } from "@xmldom/xmldom";

const ELEMENT = 1;
const TEXT = 3;
const CDATA = 4;

const escapeText = (t: string) => t.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;").replaceAll("\r", "&#xD;");
const escapeAttribute = (v: string) =>
  v.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll('"', "&quot;").replaceAll("\t", "&#x9;").replaceAll("\n", "&#xA;").replaceAll("\r", "&#xD;");

type Scope = ReadonlyMap<string, string>;

/** The namespaces in scope at an element, from the declarations of it and its ancestors. */
function scopeOf(element: Element): Map<string, string> {
  const chain: Element[] = [];
  for (let e: Node | null = element; e && e.nodeType === ELEMENT; e = e.parentNode) chain.unshift(e as Element);
  const scope = new Map<string, string>();
  for (const e of chain) declare(e, scope);
  return scope;
}

function declare(element: Element, scope: Map<string, string>): void {
  for (let i = 0; i < element.attributes.length; i++) {
    const a = element.attributes.item(i)!;
    if (a.name === "xmlns") scope.set("", a.value);
    else if (a.name.startsWith("xmlns:")) scope.set(a.name.slice(6), a.value);
  }
}

function render(element: Element, outer: Scope, out: string[]): void {
  const scope = new Map(outer);
  declare(element, scope);
  const declarations = [...scope]
    .filter(([prefix, uri]) => (outer.get(prefix) ?? "") !== uri)
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([prefix, uri]) => ` ${prefix === "" ? "xmlns" : `xmlns:${prefix}`}="${escapeAttribute(uri)}"`);
  const attributes = [];
  for (let i = 0; i < element.attributes.length; i++) {
    const a = element.attributes.item(i)!;
    if (a.name === "xmlns" || a.name.startsWith("xmlns:")) continue;
    attributes.push({ key: `${a.namespaceURI ?? ""}\u0000${a.localName ?? a.name}`, text: ` ${a.name}="${escapeAttribute(a.value)}"` });
  }
  attributes.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  out.push(`<${element.tagName}${declarations.join("")}${attributes.map((a) => a.text).join("")}>`);
  for (let child = element.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === ELEMENT) render(child as Element, scope, out);
    else if (child.nodeType === TEXT || child.nodeType === CDATA) out.push(escapeText(child.nodeValue ?? ""));
  }
  out.push(`</${element.tagName}>`);
}

export function canonicalize(element: Element): string {
  const out: string[] = [];
  const parentNode = element.parentNode;
  render(element, parentNode && parentNode.nodeType === ELEMENT ? scopeOf(parentNode as Element) : new Map(), out);
  return out.join("");
}
