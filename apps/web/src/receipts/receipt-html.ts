// The HTML a browser prints for a receipt: every inserted text escaped, sized to the roll.
import { qrCodeSvg } from "./qr-code";
import type { DocumentRow, ReceiptDocument } from "./receipt-document";

const ENTITIES: Readonly<Record<string, string>> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export const escapeHtml = (text: string): string => text.replace(/[&<>"']/g, (char) => ENTITIES[char] as string);

/** The style sheet of printed documents; the page is the roll's width. */
export function printStyle(paperWidthMm: number): string {
  return `@page { size: ${paperWidthMm}mm 297mm; margin: 3mm; }
* { box-sizing: border-box; }
html, body { margin: 0; padding: 0; }
body { font-family: Tahoma, "Segoe UI", "Noto Sans Arabic", "Geeza Pro", "Arial Unicode MS", Arial, sans-serif; font-size: 12px; line-height: 1.45; color: #000; background: #fff; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
h1 { font-size: 15px; text-align: center; margin: 0 0 4px; }
h2.heading { font-size: 13px; font-weight: bold; text-align: center; margin: 4px 0; }
h3 { font-size: 12px; text-align: center; margin: 4px 0; }
.meta { font-size: 11px; }
.row { display: flex; justify-content: space-between; gap: 8px; }
.row.emphasis { font-size: 14px; font-weight: bold; }
hr { border: 0; border-top: 1px dashed #000; margin: 4px 0; }
hr.solid { border-top-style: solid; }
table { width: 100%; border-collapse: collapse; font-size: 11px; }
th, td { padding: 1px 0; text-align: start; vertical-align: top; }
.num { text-align: end; font-variant-numeric: tabular-nums; unicode-bidi: plaintext; white-space: nowrap; }
.note { font-size: 9px; }
.qr { text-align: center; margin: 6px 0; }
.qr svg { width: 30mm; height: 30mm; }
.ident, .copy { font-size: 11px; text-align: center; }
.greeting { text-align: center; margin: 4px 0; }
.stamp { border: 2px solid #000; text-align: center; padding: 4px; margin: 4px 0; }
.stamp b { font-size: 15px; letter-spacing: 1px; }
.signature { margin-top: 12px; width: 50%; border-bottom: 1px solid #000; height: 24px; }
footer { text-align: center; font-size: 11px; white-space: pre-line; margin-top: 6px; }`;
}

export function rowHtml(row: DocumentRow): string {
  const value = row.value === null || row.value === undefined ? "" : `<span class="num">${escapeHtml(row.value)}</span>`;
  return `<div class="row${row.emphasis ? " emphasis" : ""}"><span>${escapeHtml(row.label)}</span>${value}</div>`;
}

export interface DocumentFrame {
  readonly language: string;
  readonly direction: string;
  readonly title: string;
  readonly kind: "receipt" | "shift-report";
  readonly paperWidthMm: number;
  readonly body: string;
}

export function documentHtml(frame: DocumentFrame): string {
  return (
    `<!DOCTYPE html><html lang="${escapeHtml(frame.language)}" dir="${escapeHtml(frame.direction)}"><head><meta charset="utf-8">` +
    `<title>${escapeHtml(frame.title)}</title><style>${printStyle(frame.paperWidthMm)}</style></head>` +
    `<body data-wendrilo-print="${frame.kind}">${frame.body}</body></html>`
  );
}

export function receiptHtml(doc: ReceiptDocument, paperWidthMm: number): string {
  const parts: string[] = [`<h1>${escapeHtml(doc.storeName)}</h1>`];
  for (const line of doc.storeLines) parts.push(`<div class="ident">${escapeHtml(line)}</div>`);
  if (doc.heading) parts.push(`<h2 class="heading">${escapeHtml(doc.heading)}</h2>`);
  if (doc.copyNotice) parts.push(`<div class="copy">${escapeHtml(doc.copyNotice)}</div>`);
  if (doc.stamp) {
    parts.push(`<div class="stamp"><b>${escapeHtml(doc.stamp.label)}</b>${doc.stamp.lines.map((l) => `<div>${escapeHtml(l)}</div>`).join("")}</div>`);
  }
  if (doc.header) parts.push(`<hr><p class="greeting">${escapeHtml(doc.header)}</p><hr>`);
  parts.push(`<div class="meta">${doc.meta.map(rowHtml).join("")}</div><hr>`);
  const head = doc.columns.map((label, i) => `<th${i > 0 ? ' class="num"' : ""}>${escapeHtml(label)}</th>`).join("");
  const body = doc.lines
    .map((line) => {
      const note = line.note ? ` <span class="note">${escapeHtml(line.note)}</span>` : "";
      const numbers = [line.qty, line.unitPrice, line.total].map((n) => `<td class="num">${escapeHtml(n)}</td>`).join("");
      return `<tr><td>${escapeHtml(line.name)}${note}</td>${numbers}</tr>`;
    })
    .join("");
  parts.push(`<table><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table><hr>`);
  parts.push(doc.totals.map(rowHtml).join(""));
  if (doc.payments.length > 0) parts.push(`<hr>${doc.payments.map(rowHtml).join("")}`);
  if (doc.history && doc.history.rows.length > 0) {
    parts.push(`<hr><div><b>${escapeHtml(doc.history.title)}</b></div>${doc.history.rows.map(rowHtml).join("")}`);
  }
  if (doc.zatcaQrBase64) parts.push(`<div class="qr">${qrCodeSvg(doc.zatcaQrBase64)}</div>`);
  parts.push(`<footer>${escapeHtml(doc.footer)}</footer>`);
  return documentHtml({
    language: doc.language,
    direction: doc.direction,
    title: doc.documentTitle,
    kind: "receipt",
    paperWidthMm,
    body: parts.join(""),
  });
}
