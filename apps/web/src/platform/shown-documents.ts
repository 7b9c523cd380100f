// Printed documents the till shows on screen instead: a desktop without a chosen
// receipt printer, or whose printer failed, still gives the customer a receipt
// (shown, and offered to the system's print dialog, which can also save a PDF).

export interface ShownDocument {
  readonly html: string;
  readonly title: string;
  readonly paperWidthMm: number;
}

export interface ShownDocuments {
  /** Shows the document, in place of the one shown before. */
  show(document: ShownDocument): void;
  close(): void;
  current(): ShownDocument | null;
  subscribe(listener: () => void): () => void;
}

export function createShownDocuments(): ShownDocuments {
  let shown: ShownDocument | null = null;
  const listeners = new Set<() => void>();
  const set = (next: ShownDocument | null) => {
    shown = next;
    for (const listener of listeners) listener();
  };
  return Object.freeze({
    show: (document: ShownDocument) => set(document),
    close: () => set(null),
    current: () => shown,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  });
}
