// Prints one HTML document through a hidden frame and the browser's own print dialog: the one door every
// printed page goes through. Each document handed to the dialog is announced on the window (PRINT_EVENT,
// its title as the detail), so that what reached the dialog can be seen even where the dialog never opens
// (a driven window's web view leaves window.print() undone).

export interface HtmlPrintJob {
  readonly html: string;
  readonly title: string;
  readonly paperWidthMm: number;
}

export const PRINT_EVENT = "wendrilo:print";
export const PRINT_LOAD_TIMEOUT_MS = 15_000;
export const FRAME_REMOVAL_DELAY_MS = 1_000;

export interface PrintScope {
  readonly document?: Document;
  readonly window?: Window;
}

/** The page as tall as its content, so the roll is cut after the last line rather than a sheet later. */
export function fitPageHeight(doc: Document, paperWidthMm: number): number {
  const height = doc.documentElement.scrollHeight;
  if (height > 0) {
    const style = doc.createElement("style");
    style.textContent = `@page { size: ${paperWidthMm}mm ${height}px; }`;
    doc.head.appendChild(style);
  }
  return height;
}

export function printHtml(job: HtmlPrintJob, scope: PrintScope = globalThis as PrintScope): Promise<void> {
  const { document: page, window: host } = scope;
  if (!page || !host) return Promise.reject(new Error("no document: printing needs a browser environment"));
  return new Promise<void>((resolve, reject) => {
    const frame = page.createElement("iframe");
    frame.setAttribute("aria-hidden", "true");
    frame.title = job.title;
    const side = page.documentElement.dir === "rtl" ? "right" : "left";
    frame.style.cssText = `position:fixed;${side}:-10000px;top:0;width:${job.paperWidthMm}mm;height:297mm;border:0;`;
    frame.srcdoc = job.html;
    let settled = false;
    const removeLater = () => host.setTimeout(() => frame.remove(), FRAME_REMOVAL_DELAY_MS);
    const timer = host.setTimeout(() => {
      if (settled) return;
      settled = true;
      reject(new Error("print document did not load"));
      removeLater();
    }, PRINT_LOAD_TIMEOUT_MS);
    const tryPrint = () => {
      const doc = frame.contentDocument;
      if (settled || !doc?.body?.hasAttribute("data-wendrilo-print")) return;
      settled = true;
      host.clearTimeout(timer);
      try {
        const height = fitPageHeight(doc, job.paperWidthMm);
        if (height > 0) frame.style.height = `${height}px`;
        const view = frame.contentWindow;
        if (!view) throw new Error("print frame has no window");
        view.focus();
        host.dispatchEvent(new CustomEvent(PRINT_EVENT, { detail: job.title }));
        view.print();
        resolve();
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
      removeLater();
    };
    frame.addEventListener("load", tryPrint);
    page.body.appendChild(frame);
    tryPrint();
  });
}
