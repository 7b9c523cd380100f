// The host's one current printer resolver: the screen holding an open shop database registers one
// that reads this device's chosen receipt printer; without one, jobs go to the system's default.

export type PrinterResolver = () => Promise<string | null>;

export interface CurrentPrinter {
  /** Makes the resolver current; the returned function clears it, if it is still the current one. */
  register(resolver: PrinterResolver): () => void;
  /** The chosen printer's name, or null for the default printer. */
  resolve(): Promise<string | null>;
}

export function createCurrentPrinter(): CurrentPrinter {
  let current: PrinterResolver | null = null;
  return Object.freeze({
    register(resolver: PrinterResolver) {
      current = resolver;
      return () => {
        if (current === resolver) current = null;
      };
    },
    resolve: async () => (current ? current() : null),
  });
}
