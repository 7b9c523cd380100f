// Characters XML 1.0 forbids in a document: C0 controls other than tab, line feed and carriage return,
// U+FFFE, U+FFFF and lone surrogates (in a `u` pattern, a surrogate class matches only an unpaired half).
// A scanner, a paste or a synced row can bring them into a name; no strict parser reads them back.
const FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF\uD800-\uDFFF]/gu;

/** The text with every character XML 1.0 forbids dropped. */
export const xmlSafeText = (text: string): string => text.replace(FORBIDDEN, "");

/** The first character of the text that XML 1.0 forbids, with its offset, or null. */
export function firstXmlForbidden(text: string): { readonly offset: number; readonly codePoint: string } | null {
  const found = new RegExp(FORBIDDEN.source, "u").exec(text);
  if (!found) return null;
  return { offset: found.index, codePoint: `U+${found[0].charCodeAt(0).toString(16).toUpperCase().padStart(4, "0")}` };
}
